// Deferred painting: shapes (rectangles and run lists, each with one fill) are recorded
// in the order they are drawn and painted together by flush(), which gives exactly the
// pixels that painting each shape at once, in order, would give.
//
// The work is done a row at a time, every recorded shape that crosses the row painted
// there in turn, so each row of the framebuffer is written while it is in cache. A row
// crossed by the same shapes as the row above, where no shape's pixels moved, is that
// row again: it is copied, and only the 64-column blocks where some shape changed (the
// edge of a disc, a line of text, a patterned fill) are painted afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster.h"

namespace platform {

class painter {
public:
    // Records the rectangle between the corners (both included, in either order),
    // clipped to the framebuffer. May throw std::bad_alloc, having recorded nothing.
    void rect(const framebuffer& fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              const fillspec& fill);
    // Records the finished run list, every run painted with the fill. May throw
    // std::bad_alloc, having recorded nothing.
    void runs(const runlist& list, const fillspec& fill);

    // Records the ellipse with centre (cx, cy) and radii rx, ry (their sizes count):
    // its area out to the outline in `area`, if given, then its whole outline in
    // `edge`, if given; the pixels of fillellipsearea and of a whole turn of drawarc.
    // May throw std::bad_alloc, having recorded nothing.
    void ellipse(const framebuffer& fb, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                 const fillspec* area, const fillspec* edge);

    bool empty() const { return shapes_.empty(); }
    // True once so much waits that it should be painted before more is recorded.
    bool full() const;

    // Paints what is recorded into fb (the framebuffer it was recorded for) and forgets
    // it. Without memory for the row sweep, the shapes are painted one after another.
    void flush(const framebuffer& fb);
    // Forgets what is recorded without painting it.
    void clear();

private:
    static constexpr uint32_t onerun = 0xFFFFFFFFU;
    static constexpr uint16_t nopattern = 0xFFFF;
    struct shape {
        int32_t y1, y2, x1, x2;  // the rows it crosses and the columns it can reach
        uint32_t rows;           // its runs' row index in rowstart_, or onerun: x1..x2
        uint16_t pattern;        // in patterns_, or nopattern: solid in `colour`
        uint8_t colour;
        bool varying;            // its pixels differ from row to row (runs, a pattern)
    };
    struct span {
        int32_t x1, x2;
    };
    // One step of painting a row, made once for all the rows the active shapes cross
    // together: a run, a list of single pixels of one colour (a grid's columns), or a
    // varying shape, whose runs are looked up row by row.
    enum class step : uint8_t { run, pattern, dots, shape };
    struct op {
        step kind;
        uint8_t colour;
        uint16_t pattern;
        int32_t x, n;  // run: columns x..x+n-1; dots: n columns from dots_[x]
        uint32_t shape;
    };

    uint16_t addpattern(const fillspec& fill);
    void prepare(const framebuffer& fb);
    void sweep(const framebuffer& fb);
    void rebuild();
    void buildblocks();
    void paintall(uint8_t* row, int32_t y) const;
    void paintsteady(const framebuffer& fb, uint8_t* row, int32_t y);
    void paintspan(const shape& s, uint8_t* row, int32_t y, int32_t x1, int32_t x2) const;
    void paintshape(const shape& s, uint8_t* row, int32_t y, int32_t cx1, int32_t cx2) const;
    void paintinorder(const framebuffer& fb) const;
    void markdirty(int32_t x1, int32_t x2);
    bool covered(int32_t x1, int32_t x2) const;

    // What is recorded.
    std::vector<shape> shapes_;
    std::vector<uint32_t> rowstart_;  // per row of a run shape: its first run in runs_
    std::vector<span> runs_;
    std::vector<fillspec> patterns_;  // the fills that are not solid
    std::vector<quarterrow> quarter_;  // an ellipse's outline rows, while recording it

    // The sweep's work space, kept from flush to flush.
    int32_t ymin_ = 0, ymax_ = 0, width_ = 0, blocks_ = 0;
    std::vector<uint32_t> starts_;   // per row: first entry in order_ of shapes starting there
    std::vector<uint32_t> order_;    // shape numbers by first row, in drawing order
    std::vector<uint32_t> active_;   // the shapes crossing the current row, in drawing order
    std::vector<uint32_t> merged_;
    std::vector<uint64_t> coverbits_;   // columns that unvarying shapes cover, a bit each
    std::vector<span> cover_;           // the same as spans, left to right
    std::vector<uint32_t> varying_;     // the active shapes that vary, in drawing order
    std::vector<op> plan_;              // the active shapes as steps, in drawing order
    std::vector<int32_t> dots_;
    std::vector<uint32_t> blockstart_;  // per 64-column block: first entry in blocklist_
    std::vector<uint32_t> blocklist_;   // per block, the active shapes reaching it, in order
    std::vector<span> dirty_;           // per block: the columns to paint afresh
    std::vector<uint64_t> dirtybits_;   // the blocks with columns to paint afresh
    int32_t expiry_ = 0;                // the lowest last row of an active shape
    bool copying_ = false;              // rows are copied and mended, not painted whole
    bool wholecover_ = false;           // cover_ is every column
    bool blocksready_ = false;          // blockstart_ and blocklist_ are for active_
};

}  // namespace platform
