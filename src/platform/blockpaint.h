// The kit's framebuffer as blocks of a 32-bit picture, for a layer that keeps the
// screen's pixels itself (the web page's canvas): each framebuffer pixel an fx x fy block
// of one colour, the picture cut where the blocks overhang it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/damage.h"
#include "platform/raster.h"

namespace platform {

// A 32-bit picture of width x height pixels, row after row, and where the framebuffer's
// blocks go in it: pixel (x, y) covers columns left + x * fx to left + (x + 1) * fx - 1
// and the rows likewise. left and top may be negative, and the blocks may run past the
// right and bottom: what falls outside the picture is left out.
struct blockpicture {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t fx = 1;
    int32_t fy = 1;
};

// Paints the framebuffer's pixels in `from` (an area inside fb) through `colours` into
// the picture, each as its block, and returns the area of the picture painted (empty:
// none).
area paintblocks(const framebuffer& fb, const area& from, const std::array<uint32_t, 256>& colours,
                 const blockpicture& to);

}  // namespace platform
