/*
 * Builds a picture row on demand, repeating each framebuffer pixel across its block and filling
 * the margins with colour 0.
 */
#include "platform/picture.h"

#include <cstring>

namespace platform {

const uint8_t* picturerow(const picture& p, const framebuffer& fb, int32_t y, uint8_t* row) {
    const int32_t left = pictureleft(p, fb);
    const int32_t top = picturetop(p, fb);
    // Tested before dividing, since division truncates towards zero: with block 3, the row just
    // above top would give 0, not -1.
    const int32_t fy = y >= top ? (y - top) / p.block : -1;
    if (fy < 0 || fy >= fb.height) {
        std::memset(row, 0, static_cast<size_t>(p.width));
        return row;
    }
    const uint8_t* from = fb.pixels + static_cast<size_t>(fy) * static_cast<size_t>(fb.width);
    if (p.block == 1 && left == 0 && p.width == fb.width) return from;
    std::memset(row, 0, static_cast<size_t>(left));
    uint8_t* to = row + left;
    for (int32_t x = 0; x < fb.width; ++x, to += p.block)
        std::memset(to, from[x], static_cast<size_t>(p.block));
    // An odd spare pixel falls on this side, as left rounds down.
    const int32_t right = left + fb.width * p.block;
    std::memset(row + right, 0, static_cast<size_t>(p.width - right));
    return row;
}

}  // namespace platform
