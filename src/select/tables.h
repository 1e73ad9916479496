// The names of the drivers and modes.
#pragma once

#include <cstdint>

struct driverrow {
    const char* name;
    int16_t driver;       // the graphics kit's driver code
    int16_t defaultmode;
};

struct moderow {
    const char* name;
    int16_t mode;  // mode number within whatever driver is chosen
};

// Row i holds driver code i + 1 and is chosen in the driver menu by the digit i.
extern const driverrow drivertable[10];
// Rows 0 to 9 are chosen in the mode menu by the digits, 10 to 28 by the letters A to S.
extern const moderow modetable[29];
