// Where the emulated screen goes on a real output: the largest rectangle that keeps the
// mode's physical shape, centred, and how it gets there without blurring its pixels.
#pragma once

#include <cstdint>

#include "platform/drivers.h"
#include "platform/picture.h"

namespace platform {

// How a classic mode is magnified on an output larger than itself: to the largest
// rectangle of its physical shape (fit, the pixels repeated by whole factors and then
// filtered the rest of the way), or by whole factors only (integer), never filtered.
enum class scaling : uint8_t { fit, integer };

struct placement {
    // The destination rectangle in output pixels; the rest of the output is black. It
    // lies inside the output, except where placeon() says otherwise.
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
    bool operator==(const placement&) const = default;
};

// The rectangle keeps (width x xasp) : (height x yasp), rounded to the nearest pixel, and
// fills the output in one direction. An output with no pixels gives an empty rectangle.
placement place(const modeinfo& mode, int32_t outw, int32_t outh);

// Whole factors only, one per axis, never filtered: of the pairs that fit the output,
// the one whose shape, factorx x width : factory x height, comes closest to the mode's
// physical shape (the smallest ratio between the two, larger over smaller), the larger
// of equally close ones; centred. An output smaller than the mode gets factors 1 and 1,
// centred, the mode's edges cut off.
placement placeinteger(const modeinfo& mode, int32_t outw, int32_t outh);

// Where the kit's framebuffer goes, `mode` being what the kit shows and `pic` the picture
// it makes (picture.h):
//   - a native picture: its blocks unscaled, centred on the output (cut off where the
//     output is smaller than the picture, as while a window is being resized);
//   - a picture of a size of its own: the picture fitted as place() fits a mode of square
//     pixels, the framebuffer's blocks where they fall in it;
//   - a mode at its own size: place() or placeinteger(), as `how` says.
placement placeon(const modeinfo& mode, const picture& pic, scaling how, int32_t outw,
                  int32_t outh);

}  // namespace platform
