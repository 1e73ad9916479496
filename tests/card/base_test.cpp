// The base layer: background, disc, windows and grid, checked against worked examples.
#include <gtest/gtest.h>

#include <vector>

#include "card/card.h"
#include "geometry/metrics.h"
#include "support/screen.h"

namespace {

using testsupport::columnsof;
using testsupport::graphicsmode;
using testsupport::rowsof;

// Later steps paint over earlier ones, so the order matters: the windows are cut into the disc,
// and the grid goes on last.
void baselayer() {
    background();
    disc();
    discwindows();
    grid();
}

// The disc's extent along its axes: the outline pixels (colour 0) at the ends of the
// white run through the centre.
struct discextent {
    // Screen coordinates of the outline pixels themselves, so right - left is twice the radius:
    // 533 - 107 = 426 at 640 x 480.
    int left, right, top, bottom;
};
// Walks outwards from the centre until it meets colour 0. Call it before discwindows(): where
// colours are few a window is colour 0 too and would end a vertical walk early.
discextent measuredisc(const graphicsmode& g, int cx, int cy) {
    discextent e{};
    int x = cx;
    while (g.scr.at(x, cy) != 0) --x;
    e.left = x;
    x = cx;
    while (g.scr.at(x, cy) != 0) ++x;
    e.right = x;
    int y = cy;
    while (g.scr.at(cx, y) != 0) --y;
    e.top = y;
    y = cy;
    while (g.scr.at(cx, y) != 0) ++y;
    e.bottom = y;
    return e;
}

struct disccase {
    // The driver code is one more than the driver's row in drivertable, so 9 is VGA and 6 is
    // IBM8514.
    int16_t code, mode;
    int cx, cy, rx, ry;
};

TEST(Disc, CentreAndRadii) {
    const disccase cases[] = {
        {9, 2, 320, 240, 213, 213},  // 640 x 480, square pixels
        {9, 1, 320, 175, 200, 155},  // 640 x 350
        {1, 0, 160, 100, 106, 88},   // 320 x 200
        {6, 1, 512, 384, 341, 341},  // 1024 x 768: (8 * 937 + 11) / 22, (8 * 767 + 9) / 18
    };
    for (const auto& c : cases) {
        graphicsmode g(c.code, c.mode);
        background();
        disc();
        const uint8_t white = g.scr.at(c.cx, c.cy);
        // A mode whose highest colour is below 15 shows its highest colour as white.
        EXPECT_EQ(white, getmaxcolor() < 15 ? getmaxcolor() : 15);
        const discextent e = measuredisc(g, c.cx, c.cy);
        EXPECT_EQ(e.left, c.cx - c.rx) << c.code << "/" << c.mode;
        EXPECT_EQ(e.right, c.cx + c.rx) << c.code << "/" << c.mode;
        EXPECT_EQ(e.top, c.cy - c.ry) << c.code << "/" << c.mode;
        EXPECT_EQ(e.bottom, c.cy + c.ry) << c.code << "/" << c.mode;
    }
}

// The grid is left out because its lines run along the windows' edges: columns 187 and 452 would
// turn from 8 to 15.
TEST(DiscWindows, ThreeBarsAt640x480) {
    graphicsmode g(9, 2);
    background();
    disc();
    discwindows();
    struct {
        int x1, y1, x2, y2;
    } windows[] = {{187, 80, 452, 106}, {266, 40, 372, 66}, {266, 412, 372, 439}};
    // Both sides of each edge are probed, so a window one pixel too large or too small fails.
    for (const auto& w : windows) {
        for (int y = w.y1; y <= w.y2; ++y) {
            EXPECT_EQ(g.scr.at(w.x1, y), 8);
            EXPECT_EQ(g.scr.at(w.x2, y), 8);
            EXPECT_EQ(g.scr.at(w.x1 - 1, y), 15);
            EXPECT_EQ(g.scr.at(w.x2 + 1, y), 15);
        }
        for (int x = w.x1; x <= w.x2; ++x) {
            EXPECT_EQ(g.scr.at(x, w.y1 - 1), 15);
            EXPECT_EQ(g.scr.at(x, w.y2 + 1), 15);
        }
    }
}

// Units are 25 columns wide here, so the window's ten units run from 195 to 444 and the next unit
// starts at 445.
TEST(DiscWindows, FirstWindowAt640x350) {
    graphicsmode g(9, 1);
    background();
    disc();
    discwindows();
    EXPECT_EQ(g.scr.at(195, 58), 8);
    EXPECT_EQ(g.scr.at(444, 77), 8);
    EXPECT_EQ(g.scr.at(194, 58), 15);
    EXPECT_EQ(g.scr.at(445, 77), 15);
    EXPECT_EQ(g.scr.at(300, 57), 15);
    EXPECT_EQ(g.scr.at(300, 78), 15);
}

struct gridcase {
    int16_t code, mode;
    // The columns that are white along row 1, and the rows that are white along column 1.
    std::vector<int> xs, ys;
};

// Row 1 and column 1 lie outside the disc in every mode here, so the grid's lines are
// the only white there.
TEST(Grid, LinesAtEveryUnit) {
    // The lines go on past the card to the screen's edges. At 640 x 350 they lie 25 apart around
    // column 320, from 20 to 620; one more on either side would be at -5 or 645, off the screen.
    const gridcase cases[] = {
        {9, 2,
         {0, 27, 54, 80, 107, 133, 160, 187, 213, 240, 266, 293, 320,
          346, 373, 399, 426, 452, 479, 506, 532, 559, 585, 612, 639},
         {0, 27, 53, 80, 106, 133, 160, 186, 213, 240, 266, 293, 319, 346, 373, 399, 426, 452,
          479}},
        {9, 1,
         {20, 45, 70, 95, 120, 145, 170, 195, 220, 245, 270, 295, 320, 345, 370, 395, 420, 445,
          470, 495, 520, 545, 570, 595, 620},
         {0, 19, 39, 58, 78, 97, 116, 136, 155, 175, 194, 213, 233, 252, 271, 291, 310, 330,
          349}},
    };
    for (const auto& c : cases) {
        graphicsmode g(c.code, c.mode);
        baselayer();
        EXPECT_EQ(columnsof(g.scr, 1, 15), c.xs) << c.code << "/" << c.mode;
        EXPECT_EQ(rowsof(g.scr, 1, 15), c.ys) << c.code << "/" << c.mode;
    }
}

TEST(Grid, Hercules720x348StartsAtColumn26) {
    graphicsmode g(7, 0);
    baselayer();
    const std::vector<int> xs = columnsof(g.scr, 1, 1);
    // White is colour 1 here, the highest this mode has. The check for an empty list must come
    // first, since front() on an empty vector is undefined.
    ASSERT_FALSE(xs.empty());
    EXPECT_EQ(xs.front(), 26);  // s = -2; the line for -3 would be column 0
    EXPECT_EQ(g.scr.at(0, 1), 0);
}

TEST(Grid, FirstColumnAt320x200) {
    graphicsmode g(1, 1);
    baselayer();
    EXPECT_EQ(columnsof(g.scr, 1, 3).front(), 1);
}

TEST(Grid, TallFitStartsAboveTheCard) {
    // No mode of the kit is tall; give the 640 x 480 screen pixels 0.7 wide.
    graphicsmode g(9, 2);
    // cardfit() works out the card from xasp, so the new value has to be set before it and the
    // drawing has to come after it.
    xasp = 7000;
    cardfit();
    ASSERT_EQ(cardw, 639);
    ASSERT_EQ(cardh, 365);
    background();
    grid();
    const std::vector<int> ys = rowsof(g.scr, 1, 15);
    ASSERT_GE(ys.size(), 3u);
    // A unit is 365 / 18, about 20.3 rows, and the card starts at row (479 - 365) / 2 = 57, which
    // is t = 0. Two units higher gives 16.4, hence row 16.
    EXPECT_EQ(ys[0], 16);  // t = -2
    EXPECT_EQ(ys[1], 37);
    EXPECT_EQ(ys[2], 57);
    EXPECT_EQ(ys.back(), 463);
    EXPECT_EQ(columnsof(g.scr, 1, 15).front(), 0);  // s = 0
}

TEST(Base, FewColoursShowBlackAndTheHighestColour) {
    for (const auto& [code, mode] : {std::pair<int16_t, int16_t>{7, 0}, {1, 3}, {4, 1}}) {
        graphicsmode g(code, mode);
        baselayer();
        const uint8_t top = static_cast<uint8_t>(getmaxcolor());
        EXPECT_EQ(g.scr.at(2, 2), 0);                        // background
        // Grid lines have the disc's colour in these modes, so the probe stands 3 pixels off the
        // centre, where a line could pass for the disc.
        EXPECT_EQ(g.scr.at(midx + 3, midy + 3), top);        // disc
        // Two pixels in from the window's first column and row, past the grid lines that run along
        // them.
        EXPECT_EQ(g.scr.at(unitx(7, 1) + 2, unity(3, 1) + 2), 0);  // a window
        EXPECT_EQ(g.scr.at(unitx(1, 1), 2), top);            // a grid line
    }
}

// border() draws in the current colour and sets none itself, so the test has to choose white
// first.
TEST(Border, FramesTheScreenInWhite) {
    graphicsmode g(9, 2);
    baselayer();
    setcolor(15);  // what the centre box leaves
    border();
    for (int x = 0; x <= 639; ++x) {
        EXPECT_EQ(g.scr.at(x, 0), 15);
        EXPECT_EQ(g.scr.at(x, 479), 15);
    }
    for (int y = 0; y <= 479; ++y) {
        EXPECT_EQ(g.scr.at(0, y), 15);
        EXPECT_EQ(g.scr.at(639, y), 15);
    }
}

}  // namespace
