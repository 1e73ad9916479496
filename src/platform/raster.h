// Rasterising over an 8-bit indexed framebuffer.
//
// Every routine clips once against the framebuffer, returns when nothing is left, and
// then walks whole row spans. Coordinates are 32-bit so that any 16-bit argument, and
// sums and differences of two of them, are exact; nothing outside the framebuffer is
// ever read or written. Colours are already reduced to what the mode stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct framebuffer {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = nullptr;  // width * height bytes, row after row, no padding
};

// A fill: an 8 x 8 cell anchored to the screen. Row y uses rows[y & 7]; bit 7 is the
// column x & 7 == 0. Set bits paint `colour`, clear bits paint `background`.
struct fillspec {
    uint8_t rows[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t colour = 0;
    uint8_t background = 0;
};

// Fills every pixel between the corners, both included, in either order.
void fillrect(const framebuffer& fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              const fillspec& fill);

// Many rectangles at once, a row at a time: rectbatch (rectbatch.h).

// The segment with both end points, as a Bresenham walk along the longer axis; the walk
// always runs from the lower end, so a line and its reverse cover the same pixels.
void drawline(const framebuffer& fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              uint8_t colour);

// The outline of the ellipse with centre (cx, cy) and radii rx, ry (negative radii count
// as their size) from angle start to angle end in degrees, counter-clockwise from the
// point (cx + rx, cy); end below start wraps through 0, a span of 360 or more is the
// whole outline. A pixel belongs to the arc when its parametric angle, the angle t with
// (dx, dy) = (rx cos t, -ry sin t), lies in the span.
void drawarc(const framebuffer& fb, int32_t cx, int32_t cy, int32_t start, int32_t end,
             int32_t rx, int32_t ry, uint8_t colour);

// Fills the ellipse out to its outline (the pixels drawarc would draw), outline included.
void fillellipsearea(const framebuffer& fb, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                     const fillspec& fill);

// The flood fill's work space: a bit per pixel for what the fill has taken (clear
// between fills), the seeds still to look at and the stretches found. Its storage is
// kept from fill to fill; it holds nothing else between them, so one work space can
// serve any framebuffer, but two fills at the same time need one each.
struct floodspace {
    struct seed {
        int32_t x, y;
    };
    struct stretch {
        int32_t y, x1, x2;
    };
    std::vector<uint64_t> taken;
    std::vector<seed> seeds;
    std::vector<stretch> stretches;
};

// Fills the 4-connected region around the seed that holds no pixel of colour `border`.
// Returns false, having painted nothing, when the work space cannot be had.
bool floodregion(const framebuffer& fb, int32_t x, int32_t y, uint8_t border,
                 const fillspec& fill, floodspace& work);

// Draws text in the built-in 8 x 8 font, each font pixel a scale x scale square, cells
// advancing 8 * scale pixels to the right. Only set pixels are painted.
void drawtext(const framebuffer& fb, int32_t x, int32_t y, const char* text, int32_t scale,
              uint8_t colour);

// The built-in font: printable ASCII 32 to 126, eight rows each, row 0 at the top,
// bit 7 the leftmost pixel. Other bytes show as an empty cell.
extern const uint8_t font8x8[95][8];

}  // namespace platform
