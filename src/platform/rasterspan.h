// The row-span writers under every raster routine, shared by raster.cpp and the
// rectangle batch (rectbatch.cpp). Callers clip first: these write exactly the columns
// they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/raster.h"

namespace platform {

inline uint8_t* rowptr(const framebuffer& fb, int32_t y) {
    return fb.pixels + static_cast<size_t>(y) * static_cast<size_t>(fb.width);
}

inline bool solid(const fillspec& fill) {
    uint64_t rows = 0;
    std::memcpy(&rows, fill.rows, 8);
    return rows == ~uint64_t{0};
}

// n bytes of colour c at p. Short runs, which a card has by the tens of thousands
// (narrow bars and grating stripes, drawn a row at a time), are written with a few
// overlapping word stores rather than a call to memset.
inline void solidrun(uint8_t* p, size_t n, uint8_t c) {
    if (n == 1) {
        *p = c;
        return;
    }
    if (n > 32) {
        std::memset(p, c, n);
        return;
    }
    const uint64_t w = 0x0101010101010101ULL * c;
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8) std::memcpy(p + i, &w, 8);
        std::memcpy(p + n - 8, &w, 8);
    } else if (n >= 4) {
        const auto v = static_cast<uint32_t>(w);
        std::memcpy(p, &v, 4);
        std::memcpy(p + n - 4, &v, 4);
    } else if (n >= 2) {
        const auto v = static_cast<uint16_t>(w);
        std::memcpy(p, &v, 2);
        std::memcpy(p + n - 2, &v, 2);
    } else {
        *p = c;
    }
}

// Paints columns x1..x2 (already clipped, x1 <= x2) of row y with the fill.
inline void fillspan(const framebuffer& fb, int32_t y, int32_t x1, int32_t x2,
                     const fillspec& fill, bool issolid) {
    uint8_t* p = rowptr(fb, y);
    if (issolid) {
        solidrun(p + x1, static_cast<size_t>(x2 - x1) + 1, fill.colour);
        return;
    }
    // The pattern row as eight ready colours in screen order, so that the aligned groups
    // of eight columns in the middle of the span are single word stores.
    const uint8_t bits = fill.rows[y & 7];
    uint8_t cell[8];
    for (int b = 0; b < 8; ++b)
        cell[b] = ((bits >> (7 - b)) & 1U) != 0 ? fill.colour : fill.background;
    int32_t x = x1;
    for (; x <= x2 && (x & 7) != 0; ++x) p[x] = cell[x & 7];
    for (; x + 7 <= x2; x += 8) std::memcpy(p + x, cell, 8);
    for (; x <= x2; ++x) p[x] = cell[x & 7];
}

}  // namespace platform
