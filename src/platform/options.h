// The display options: the words that belong to the display layer rather than to the
// program. They are taken out of the argument vector wherever they stand, before the
// program reads its own words (which never start with '-'), and the program's words
// keep their order; a lone "--" ends them and is taken out too. Long options may be
// abbreviated (--out for --output) and take their value as the next word or after '='.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bios.h"
#include "platform/placement.h"

namespace platform {

struct options {
    bool hasoutput = false;
    std::string output;  // --output FILE: draw off-screen and write FILE ("-": stdout)
    bool hastime = false;
    timeofday time{};    // --time HH:MM:SS: the time of day the clock shows
    bool window = false; // --window: a window rather than the whole screen
    int monitor = 0;     // --monitor N: full screen on monitor N (1 = the first); 0 = any
    bool hassize = false;
    int32_t width = 0;   // --size WxH: the card at W x H square pixels
    int32_t height = 0;
    bool native = false; // --native: the card at the output's own size in device pixels
    bool hasscale = false;
    scaling scale = scaling::fit;  // --scale fit|integer: how a classic mode is magnified
    bool help = false;
    bool version = false;
};

// Parses and removes the display options from argv (argc shrinks; argv[argc] stays
// nullptr). Returns true, or false with a one-line message (ending in a newline) for an
// unknown option or a bad value, the words in it quoted as quoted() shows them.
bool takeoptions(int& argc, char** argv, options& opts, std::string& message);

// The mode that the program selects for a driver code named without a mode, or -1 for a
// code it does not know. The program hands it over, so that the help text marks the
// defaults of the program's own table.
using defaultmodelookup = int16_t (*)(int16_t driver);

// The texts of --help and --version.
std::string usagetext(defaultmodelookup defaultmode);
std::string versiontext();

}  // namespace platform
