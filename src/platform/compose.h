// The screen's 32-bit pixels from the kit's 8-bit framebuffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/damage.h"
#include "platform/drivers.h"
#include "platform/raster.h"

namespace platform {

// 0xAARRGGBB for each colour number.
using palette32 = std::array<uint32_t, 256>;

// `mode`'s palette, opaque; the numbers beyond its colours are opaque black.
palette32 opaquepalette(const modeinfo& mode);

// Writes the pixels of `part` of `fb` (clipped to it) through `palette` to `pixels`, its
// top-left pixel first, its rows `pitch` bytes apart (at least 4 x its width, a multiple
// of 4); the bytes beyond a row are left alone.
void expand(const framebuffer& fb, const palette32& palette, const area& part, void* pixels,
            ptrdiff_t pitch);

}  // namespace platform
