#include <cstdio>

#include "platform/drivers.h"
#include "platform/options.h"

namespace platform {

std::string usagetext(defaultmodelookup defaultmode) {
    std::string text =
        "Usage: testcard [DRIVER [MODE]] [OPTION]...\n"
        "       testcard ASK [MODE] [OPTION]...\n"
        "Shows a monitor test card with a live clock until a key is pressed.\n"
        "\n"
        "With no DRIVER the display is detected (as VGA in VGAHI). DRIVER alone selects\n"
        "its default mode, marked below; MODE selects a mode by name. Names are matched\n"
        "without regard to case, and words after MODE are ignored.\n"
        "\n"
        "ASK asks for the driver and the mode in two menus, one key each: a digit picks\n"
        "a driver, ENTER detects, ESC quits; a digit or a letter A to S picks a mode,\n"
        "ENTER or ESC keeps the default. A MODE word after ASK replaces the menu's mode.\n"
        "\n"
        "Drivers and their modes:\n";
    for (const adapter& a : adapters()) {
        char line[160];
        std::snprintf(line, sizeof line, "  %-8s", a.name);
        text += line;
        bool first = true;
        const int16_t fallback = defaultmode(a.code);
        for (const modeinfo& m : a.modes) {
            std::snprintf(line, sizeof line, "%s%-10s %4d x %-4d %3d colours%s\n",
                          first ? " " : "           ", m.name, m.width, m.height, m.colours,
                          m.mode == fallback ? "  (default)" : "");
            text += line;
            first = false;
        }
    }
    text +=
        "\n"
        "Options:\n"
        "  --output FILE    draw off-screen and write the card to FILE as a PNG\n"
        "                   ('-' for standard output); no key is waited for\n"
        "  --time HH:MM:SS  show this time of day instead of the clock's\n"
        "  --window         show the card in a window instead of full screen\n"
        "  --monitor N      full screen on monitor N (1 is the first)\n"
        "  --help, -h       show this help and exit\n"
        "  --version        show the version and exit\n"
        "  --               end of options: later words are DRIVER and MODE\n"
        "Long options may be shortened (--out) and given their value with '='.\n"
#ifndef TESTCARD_HAVE_SDL
        "\n"
        "This build has no screen layer: without --output no display is found.\n"
#endif
        "\n"
        "Messages and menus are written to standard error.\n"
        "\n"
        "Exit status:\n"
        "  0      a key ended the card, or ESC at the driver menu\n"
        "  1      the card could not be written to FILE, the help or version text\n"
        "         was lost, or the console keyboard cannot be read\n"
        "  2      an unknown option or a bad option value\n"
        "  246    the driver lacks the mode (HGC VGAHI, for instance)\n"
        "  254    no graphics display found\n"
        "  255    a bad driver or mode name\n"
        "  128+N  ended by signal N (130 for Ctrl+C); a lost display ends as a\n"
        "         hangup, 129\n"
        "  other  256 + the (negative) code of another graphics error\n";
    return text;
}

}  // namespace platform
