#include "platform/blockpaint.h"

#include <algorithm>
#include <cstring>

namespace platform {

area paintblocks(const framebuffer& fb, const area& from, const std::array<uint32_t, 256>& colours,
                 const blockpicture& to) {
    if (from.empty() || to.fx < 1 || to.fy < 1) return {};
    // The picture's columns and rows that the area's blocks cover, cut to the picture.
    const int64_t x0 = std::max<int64_t>(0, to.left + int64_t{from.x0} * to.fx);
    const int64_t x1 = std::min<int64_t>(to.width, to.left + int64_t{from.x1} * to.fx);
    const int64_t y0 = std::max<int64_t>(0, to.top + int64_t{from.y0} * to.fy);
    const int64_t y1 = std::min<int64_t>(to.height, to.top + int64_t{from.y1} * to.fy);
    if (x0 >= x1 || y0 >= y1) return {};
    const auto stride = static_cast<size_t>(to.width);
    const auto count = static_cast<size_t>(x1 - x0);
    const uint32_t* filled = nullptr;  // the last picture row painted, and its source row
    int32_t filledfrom = -1;
    for (int64_t py = y0; py < y1; ++py) {
        const auto sy = static_cast<int32_t>((py - to.top) / to.fy);
        uint32_t* out = to.pixels + static_cast<size_t>(py) * stride + static_cast<size_t>(x0);
        if (sy == filledfrom) {  // the rows of one block are alike
            std::memcpy(out, filled, count * sizeof(uint32_t));
            continue;
        }
        const uint8_t* src = fb.pixels + static_cast<size_t>(sy) * static_cast<size_t>(fb.width);
        // The first block may be cut on its left; after it, whole blocks until the cut.
        auto sx = static_cast<int32_t>((x0 - to.left) / to.fx);
        int64_t px = x0;
        int64_t blockend = to.left + int64_t{sx + 1} * to.fx;
        uint32_t* o = out;
        if (to.fx == 1) {
            for (; px < x1; ++px) *o++ = colours[src[sx++]];
        }
        while (px < x1) {
            const uint32_t c = colours[src[sx]];
            const int64_t end = std::min(blockend, x1);
            for (; px < end; ++px) *o++ = c;
            ++sx;
            blockend += to.fx;
        }
        filled = out;
        filledfrom = sy;
    }
    return {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
            static_cast<int32_t>(y1)};
}

}  // namespace platform
