// Start and end of the process: the display options, the choice of back ends, and the
// translation of the program's return value into an exit status.
#pragma once

#include <cstdint>

#include "platform/earlyexit.h"
#include "platform/options.h"

namespace platform {

// Takes the display options out of argv and sets up the display layer, keyboard and time
// of day they ask for. Returns {} when the program is to run, or the exit status to end
// with at once (--help, --version, a bad option, a screen that cannot be used).
// `defaultmode` is what the help text marks as each driver's default mode.
earlyexit start(int& argc, char** argv, defaultmodelookup defaultmode);

// The exit status for the program's return value: its low eight bits, unless the picture
// could not be delivered, which is reported on the console and gives status 1.
int finish(int16_t value);

}  // namespace platform
