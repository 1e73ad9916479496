// The ASK dialogue: the driver menu and the mode menu on the console.
#pragma once

#include <cstdint>

// Sets graphdriver and graphmode from the two menus, then pauses 300 ms. Returns 1, or 0
// when ESC at the driver menu ends the run (nothing more is written then).
int16_t askdialogue();
