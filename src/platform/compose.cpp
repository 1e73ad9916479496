#include "platform/compose.h"

namespace platform {

palette32 opaquepalette(const modeinfo& mode) {
    palette32 p;
    p.fill(0xFF000000U);
    for (int16_t i = 0; i < mode.colours && i < 256; ++i)
        p[static_cast<size_t>(i)] = 0xFF000000U | mode.palette[i];
    return p;
}

void expand(const framebuffer& fb, const palette32& palette, void* pixels, ptrdiff_t pitch) {
    const auto width = static_cast<size_t>(fb.width);
    for (int32_t y = 0; y < fb.height; ++y) {
        auto* row = static_cast<uint32_t*>(
            static_cast<void*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch));
        const uint8_t* src = fb.pixels + static_cast<size_t>(y) * width;
        for (size_t x = 0; x < width; ++x) row[x] = palette[src[x]];
    }
}

}  // namespace platform
