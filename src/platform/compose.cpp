/*
 * Turns 8-bit colour numbers into opaque 32-bit pixels by table lookup: opaquepalette builds the
 * 256-entry table that expand indexes with each framebuffer byte, so no byte can fall outside it.
 */
#include "platform/compose.h"

namespace platform {

palette32 opaquepalette(const modeinfo& mode) {
    palette32 p;
    p.fill(0xFF000000U);
    for (int16_t i = 0; i < mode.colours && i < 256; ++i)
        p[static_cast<size_t>(i)] = 0xFF000000U | mode.palette[i];
    return p;
}

void expand(const framebuffer& fb, const palette32& palette, const area& part, void* pixels,
            ptrdiff_t pitch) {
    const area a = common(part, area{0, 0, fb.width, fb.height});
    if (a.empty()) return;
    const auto width = static_cast<size_t>(a.x1 - a.x0);
    for (int32_t y = a.y0; y < a.y1; ++y) {
        // Rows count from the clipped corner: a part starting at y = -3 puts framebuffer row 0 at
        // `pixels` itself.
        auto* row = static_cast<uint32_t*>(static_cast<void*>(
            static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y - a.y0) * pitch));
        const uint8_t* src = fb.pixels + static_cast<size_t>(y) * static_cast<size_t>(fb.width) +
                             static_cast<size_t>(a.x0);
        for (size_t x = 0; x < width; ++x) row[x] = palette[src[x]];
    }
}

}  // namespace platform
