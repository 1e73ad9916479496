#include <cstdio>

#include "platform/drivers.h"
#include "platform/options.h"

namespace platform {

std::string usagetext() {
    std::string text =
        "Usage: testcard [DRIVER [MODE]] [OPTION]...\n"
        "       testcard ASK [MODE] [OPTION]...\n"
        "Shows a monitor test card until a key is pressed.\n"
        "\n"
        "With no DRIVER the display is detected (VGA, VGAHI). ASK chooses the driver and\n"
        "the mode from two menus. Names are matched without regard to case.\n"
        "\n"
        "Drivers and their modes:\n";
    for (const adapter& a : adapters()) {
        char line[160];
        std::snprintf(line, sizeof line, "  %-8s", a.name);
        text += line;
        bool first = true;
        for (const modeinfo& m : a.modes) {
            std::snprintf(line, sizeof line, "%s%-10s %4d x %-4d %3d colours\n",
                          first ? " " : "           ", m.name, m.width, m.height, m.colours);
            text += line;
            first = false;
        }
    }
    text +=
        "\n"
        "Options:\n"
        "  --output FILE    draw off-screen and write the card to FILE as a PNG\n"
        "                   ('-' for standard output)\n"
        "  --time HH:MM:SS  show this time of day instead of the clock's\n"
        "  --window         show the card in a window instead of full screen\n"
        "  --monitor N      full screen on monitor N (1 is the first)\n"
        "  --help           show this help and exit\n"
        "  --version        show the version and exit\n"
        "  --               end of options\n"
        "\n"
        "Exit status:\n"
        "  0    a key ended the card, or ESC at the driver menu\n"
        "  1    the card could not be written to FILE\n"
        "  2    unknown option or bad option value\n"
        "  255  bad driver or mode name\n"
        "  246  the driver has no such mode\n"
        "  254  no graphics display found\n"
        "  other values of 256 + error code for other graphics errors\n";
    return text;
}

}  // namespace platform
