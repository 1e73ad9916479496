// The dither patterns of the grey wedge.
#pragma once

#include <cstdint>

// Sixteen 8 x 8 fill patterns, one byte per pixel row (row 0 first, bit 7 leftmost).
// Pattern k has 4 * (k + 1) of its 64 bits set: a share of (k + 1)/16 white. Rows 4 to 7
// repeat rows 0 to 3 and both halves of every byte are equal, so each is a 4 x 4 tile.
extern const uint8_t greypatterns[16][8];
