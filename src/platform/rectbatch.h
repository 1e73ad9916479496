// Many rectangles painted a row at a time, with the work lists that takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/raster.h"

namespace platform {

// One rectangle to fill, corners in either order, as fillrect takes it.
struct rectfill {
    int32_t x1, y1, x2, y2;
    fillspec fill;
};

// Fills lists of rectangles exactly as that many fillrect calls in the same order would,
// but a row at a time: each row is visited once and every rectangle that crosses it is
// painted there in turn. A run of narrow bars (a grid, gratings, one bar per colour) then
// writes each row's cache lines together instead of walking down the screen once per
// bar. Like every raster routine it clips once, returns when nothing is left and walks
// row spans.
//
// The batch owns its work lists and keeps their storage from one fill to the next (a
// card is a few dozen batches); it holds nothing else between fills, so one batch can
// serve any framebuffer, but two fills at the same time need a batch each. A fill may
// throw std::bad_alloc part way; the rows it has painted are then only some of the
// rectangles' pixels, and painting the rectangles one at a time gives the picture.
class rectbatch {
public:
    void fill(const framebuffer& fb, const rectfill* rects, size_t count);

private:
    // A rectangle clipped to the framebuffer, with its place in the list and its fill.
    struct clipped {
        int32_t x1, y1, x2, y2;
        uint32_t index;
        bool issolid;
        uint8_t colour;
        const fillspec* fill;
    };
    // One span of a planned row: n pixels from x, solid in colour, or patterned by
    // *pattern.
    struct spanop {
        int32_t x;
        int32_t n;
        uint8_t colour;
        const fillspec* pattern;
    };

    // The steps of a fill. Those taken on every row are inline, so that the sweep
    // costs no call per row.
    void clipall(const framebuffer& fb, const rectfill* rects, size_t count);
    void sortbytop();
    void startsweep();
    inline void admit(int32_t y);
    inline bool wholerows(const framebuffer& fb) const;
    int32_t paintwholerows(const framebuffer& fb, int32_t y);
    void planrow(const framebuffer& fb, int32_t y);
    void findcopyspan();
    inline void replay(const framebuffer& fb, int32_t y, uint8_t* row) const;
    inline void copyorreplay(const framebuffer& fb, int32_t y, bool fresh) const;
    void retire(int32_t y);

    std::vector<clipped> live_;     // the rectangles that reach the screen, by first row
    std::vector<clipped> active_;   // those crossing the current row, in list order
    std::vector<clipped> scratch_;  // the counting sort's output, the merge's
    std::vector<uint32_t> counts_;  // the counting sort's tallies
    std::vector<std::pair<int32_t, int32_t>> runs_;  // active columns, for the copy test
    std::vector<spanop> plan_;      // the current row's work
    std::vector<int32_t> dots_;     // its columns, when it is single pixels of one colour

    // Where the sweep stands; set again by startsweep at every fill.
    size_t next_ = 0;     // the first rectangle of live_ not yet admitted
    int32_t expiry_ = 0;  // the first row on which some active rectangle ends
    // While the same solid rectangles cross row after row and together cover one
    // unbroken run of columns, every such row comes out as the one before: it is copied
    // rather than painted again. copyx1_ > copyx2_ means the rows must be painted.
    int32_t copyx1_ = 0;
    int32_t copyx2_ = -1;
    bool changed_ = true;  // the active set differs from the one the plan was made for
};

}  // namespace platform
