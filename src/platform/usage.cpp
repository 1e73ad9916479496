/*
 * Builds the help text as one string and writes nothing itself; start() sends the result to
 * standard output or to the page's console. Fixed wording comes first, then a table generated from
 * adapters(), then more fixed wording, so a new driver or mode shows up in the table by itself.
 * Limits, exit statuses and worked sizes in the fixed parts are typed by hand and have to follow
 * the code they describe.
 */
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
    // The driver's name is added without a line end, and its first mode completes that row. Later
    // modes begin with eleven blanks, the width of two spaces, the eight-column name and one
    // space, so the mode names line up.
    for (const adapter& a : adapters()) {
        // One buffer serves the name and then each mode row. A row whose fields keep to their
        // widths takes 57 characters at most; snprintf would cut a longer one at 159 rather than
        // overrun.
        char line[160];
        std::snprintf(line, sizeof line, "  %-8s", a.name);
        text += line;
        bool first = true;
        // Looked up once per driver through the caller's function, so the table holds no defaults
        // of its own. If the code returned matches none of the driver's modes, no row is marked.
        const int16_t fallback = defaultmode(a.code);
        for (const modeinfo& m : a.modes) {
            std::snprintf(line, sizeof line, "%s%-10s %4d x %-4d %3d colours%s\n",
                          first ? " " : "           ", m.name, m.width, m.height, m.colours,
                          m.mode == fallback ? "  (default)" : "");
            text += line;
            first = false;
        }
    }
    // The literals join into one at compile time, which lets the preprocessor drop the paragraph
    // about a missing screen layer from the middle. The size examples follow from the 11:9 area:
    // 5120x2880 gives a card 3520 wide with 1600 of margin, within both limits, while 7680x4320
    // would need 5280, over 4094, so k = 2 draws it at 3840x2160. The high statuses are negative
    // return values reduced to eight bits by finish(): -10 becomes 246 and -2 becomes 254.
    text +=
        "\n"
        "Options:\n"
        "  --output FILE    draw off-screen and write the card to FILE as a PNG\n"
        "                   ('-' for standard output); no key is waited for\n"
        "  --time HH:MM:SS  show this time of day instead of the clock's\n"
        "  --window         show the card in a window instead of full screen\n"
        "  --monitor N      full screen on monitor N (1 is the first)\n"
        "  --size WxH       draw the card at W x H square pixels, on the screen or\n"
        "                   with --output (sizes below)\n"
        "  --native         draw the card at the screen's own size in device pixels,\n"
        "                   one card pixel per screen pixel; with --window at the\n"
        "                   window's size, drawn anew whenever the window is resized\n"
        "  --scale fit|integer\n"
        "                   how a mode at its own size fills the screen: fit (the\n"
        "                   default) keeps its shape and filters past whole factors;\n"
        "                   integer magnifies by whole factors only, one per axis,\n"
        "                   black around, never filtered (no effect with --size or\n"
        "                   --native)\n"
        "  --help, -h       show this help and exit\n"
        "  --version        show the version and exit\n"
        "  --               end of options: later words are DRIVER and MODE\n"
        "Long options may be shortened (--out) and given their value with '='.\n"
#ifndef TESTCARD_HAVE_SDL
        "\n"
        "This build has no screen layer: without --output no display is found.\n"
#endif
        "\n"
        "With --size or --native the driver and mode are chosen as always and keep\n"
        "their colours, palette and name; only the size changes, and pixels are\n"
        "square. --size takes WIDTHxHEIGHT from 218x180 to 16384x16384, neither\n"
        "side more than 8 times the other. --native takes the largest such size\n"
        "within the screen (the smallest, on a smaller one), and is refused with\n"
        "--output, which has no screen to measure.\n"
        "The card's arithmetic is 16-bit: it holds while the card's 11:9 area is at\n"
        "most 4094 pixels wide and the margins beside it at most 2978 pixels across\n"
        "(3640 above and below), so 5120x2880 and 2880x5120 are drawn one card pixel\n"
        "per pixel. Above, the card is drawn at W/k x H/k for the smallest whole k\n"
        "that holds, each of its pixels a k x k block, centred, black around; the\n"
        "picture and the PNG are still W x H (7680x4320: k = 2).\n"
        "\n"
        "Messages and menus are written to standard error.\n"
        "\n"
        "Exit status:\n"
        "  0      a key ended the card, or ESC at the driver menu\n"
        "  1      the card could not be written to FILE, the help or version text\n"
        "         was lost, or the console keyboard cannot be read\n"
        "  2      an unknown option, a bad option value (a size outside the range)\n"
        "         or options that cannot go together (--native with --output)\n"
        "  246    the driver lacks the mode (HGC VGAHI, for instance)\n"
        "  254    no graphics display found, or the display does not answer\n"
        "  255    a bad driver or mode name\n"
        "  128+N  ended by signal N (130 for Ctrl+C); a lost display ends as a\n"
        "         hangup, 129\n"
        "  other  256 + the (negative) code of another graphics error\n";
    return text;
}

}  // namespace platform
