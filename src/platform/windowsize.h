// The size a new window of the screen layer opens at.
#pragma once

#include <cstdint>

#include "platform/drivers.h"

namespace platform {

struct windowshape {
    int32_t w = 1;
    int32_t h = 1;
};

// A window of a whole multiple (8 down to 1) of `mode`'s width and of its physical shape,
// the height rounded to the nearest row, as large as fits in maxw x maxh; else, when not
// even one fits, the shape fitted there as place() fits it. Never less than 1 x 1.
windowshape windowsize(const modeinfo& mode, int32_t maxw, int32_t maxh);

}  // namespace platform
