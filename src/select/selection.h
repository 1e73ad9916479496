// The choice of driver and mode, from the command line or the ASK menus.
#pragma once

#include <cstdint>

// Compares an argument with a table name: 0 for a match, 1 otherwise.
int16_t namecmp(const char* argument, const char* name);

// The default mode of the driver table's row for driver code `driver`, the mode that
// the driver's name alone selects; -1 when no row has the code.
int16_t defaultmodeof(int16_t driver);

// Sets graphdriver and graphmode from words 1 and 2 of argv. Returns 1 to go on, or
// ends the run: writes what it must and returns 0 with `result` set to the run's
// return value (-1 after a bad name, 0 after ESC at the driver menu).
int16_t selection(int argc, char** argv, int16_t* result);
