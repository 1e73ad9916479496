// Start and end of the process: the display options, the choice of back ends, and the
// translation of the program's return value into an exit status.
#pragma once

#include <cstdint>

namespace platform {

// Takes the display options out of argv and sets up the display layer, keyboard and time
// of day they ask for. Returns -1 when the program is to run, otherwise the exit status
// to end with at once (--help, --version, a bad option).
int start(int& argc, char** argv);

// The exit status for the program's return value: its low eight bits, unless the picture
// could not be delivered, which is reported on the console and gives status 1.
int finish(int16_t value);

}  // namespace platform
