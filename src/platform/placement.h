// Where the emulated screen goes on a real output: the largest rectangle that keeps the
// mode's physical shape, centred, and how it gets there without blurring its pixels.
#pragma once

#include <cstdint>

#include "platform/drivers.h"

namespace platform {

struct placement {
    // The destination rectangle in output pixels; the rest of the output is black.
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    // Whole factors, per axis: the mode is first magnified factorx times across and
    // factory times down by repeating pixels, the largest that still fit the rectangle.
    int32_t factorx = 1;
    int32_t factory = 1;
    // Whether a filtered pass then takes the magnified picture to w x h. False when the
    // whole factors land exactly on the rectangle: nothing is filtered then.
    bool smooth = false;
};

// The rectangle keeps (width x xasp) : (height x yasp), rounded to the nearest pixel, and
// fills the output in one direction. An output with no pixels gives an empty rectangle.
placement place(const modeinfo& mode, int32_t outw, int32_t outh);

}  // namespace platform
