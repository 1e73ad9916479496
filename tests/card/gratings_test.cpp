#include "card/gratings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "card/card.h"
#include "geometry/metrics.h"
#include "platform/graphics.h"
#include "platform/raster.h"
#include "support/screen.h"

namespace {

using testsupport::columnsof;
using testsupport::drawthrough;
using testsupport::expectglyph;

// Columns a..b, both included, appended to v.
void span(std::vector<int>& v, int a, int b) {
    for (int x = a; x <= b; ++x) v.push_back(x);
}

// 640 x 480, 16 colours, square pixels: cardw 585, cardh 479, textscale 1.
class gratingsvga : public ::testing::Test {
  protected:
    testsupport::graphicsmode g{9, 2};
};

TEST_F(gratingsvga, RowIsABlackBandInUnitRow11) {
    drawthrough(gratingrow);
    // Column 1 lies in the left grating's black lead-in; 2 and 3 as well.
    for (int x = 1; x <= 3; ++x) {
        for (int y = 293; y <= 319; ++y) ASSERT_EQ(g.scr.at(x, y), 0) << x << "," << y;
        EXPECT_EQ(g.scr.at(x, 292), bgcolor);
        EXPECT_EQ(g.scr.at(x, 320), bgcolor);
    }
    // The band covers the disc and the grid lines (x = 0, 320) alike, out to both edges.
    for (int x : {0, 320, 639})
        for (int y = 293; y <= 319; ++y) EXPECT_EQ(g.scr.at(x, y), 0) << x << "," << y;
}

TEST_F(gratingsvga, LabelsStandBesideTheirGratings) {
    drawthrough(gratingrow);
    struct label {
        char c;
        int x;
        int gap;  // black columns over the band right of the cell
    };
    // A left-hand label's cell ends two columns left of its anchor; a right-hand label
    // leaves one free column before its grating.
    const label labels[] = {
        {'2', 97, 2},  {'3', 182, 2}, {'4', 267, 2}, {'5', 278, 1},
        {'4', 363, 1}, {'3', 448, 1}, {'2', 533, 1},
    };
    for (const label& l : labels) {
        SCOPED_TRACE(testing::Message() << l.c << " at " << l.x);
        expectglyph(g.scr, l.x, 302, l.c, 1, 15, 0);
        // Nothing of the label above or below its cell, in the band.
        for (int x = l.x; x < l.x + 8; ++x) {
            for (int y = 293; y < 302; ++y) ASSERT_EQ(g.scr.at(x, y), 0) << x << "," << y;
            for (int y = 310; y <= 319; ++y) ASSERT_EQ(g.scr.at(x, y), 0) << x << "," << y;
        }
        for (int x = l.x + 8; x < l.x + 8 + l.gap; ++x)
            for (int y = 293; y <= 319; ++y) ASSERT_EQ(g.scr.at(x, y), 0) << x << "," << y;
    }
}

TEST_F(gratingsvga, StripeColumnsOfTheLeftFineness2AndTheFineness5Grating) {
    drawthrough(gratingrow);
    std::vector<int> fine2;
    for (int x : {10, 15, 26, 31, 42, 47, 58, 63, 74, 79, 90, 95}) fine2.push_back(x);
    for (int a : {4, 20, 36, 52, 68, 84}) span(fine2, a, a + 1);
    std::sort(fine2.begin(), fine2.end());
    ASSERT_EQ(fine2.size(), 18U + 6U);

    // 35 stripes, 14 of them two columns wide where an interval holds no whole pixel;
    // neighbouring stripes join into the wider runs.
    std::vector<int> fine5;
    for (int x : {289, 291, 293, 295, 304, 306, 308, 310, 312, 321, 323,
                  325, 327, 338, 340, 342, 344, 355, 357, 359, 361})
        fine5.push_back(x);
    span(fine5, 297, 302);
    span(fine5, 314, 319);
    span(fine5, 329, 336);
    span(fine5, 346, 353);
    std::sort(fine5.begin(), fine5.end());

    for (int y = 293; y <= 319; ++y) {
        SCOPED_TRACE(y);
        ASSERT_EQ(columnsof(g.scr, y, 15, 0, 96), fine2);
        ASSERT_EQ(columnsof(g.scr, y, 15, 287, 362), fine5);
    }
}

TEST_F(gratingsvga, EachGratingOfTheRowHasItsBoxAndFineness) {
    drawthrough(gratingrow);
    // The first stripe starts 3s into the box and the last ends at or before x2; black
    // before the first and after the last.
    struct rowgrating {
        int x1, x2, fineness;
        int firstleft, firstright, lastleft, lastright;
    };
    const rowgrating gratings[] = {
        {0, 96, 2, 4, 5, 95, 95},          {107, 181, 3, 110, 110, 177, 178},
        {192, 266, 4, 194, 194, 263, 264}, {287, 362, 5, 289, 289, 361, 361},
        {372, 447, 4, 374, 374, 446, 446}, {457, 532, 3, 460, 460, 531, 531},
        {542, 639, 2, 546, 547, 637, 637},
    };
    for (const rowgrating& r : gratings) {
        SCOPED_TRACE(testing::Message() << "fineness " << r.fineness << " from " << r.x1);
        for (int y = 293; y <= 319; ++y) {
            for (int x = r.x1; x < r.firstleft; ++x) ASSERT_EQ(g.scr.at(x, y), 0) << x;
            for (int x = r.firstleft; x <= r.firstright; ++x) ASSERT_EQ(g.scr.at(x, y), 15) << x;
            ASSERT_EQ(g.scr.at(r.firstright + 1, y), 0);
            ASSERT_EQ(g.scr.at(r.lastleft - 1, y), 0);
            for (int x = r.lastleft; x <= r.lastright; ++x) ASSERT_EQ(g.scr.at(x, y), 15) << x;
            for (int x = r.lastright + 1; x <= r.x2; ++x) ASSERT_EQ(g.scr.at(x, y), 0) << x;
        }
    }
}

TEST_F(gratingsvga, RowLeavesWhiteDrawingAndWhiteSolidFill) {
    drawthrough(gratingrow);
    line(0, 5, 3, 5);
    bar(10, 5, 12, 7);
    EXPECT_EQ(g.scr.at(1, 5), 15);
    for (int x = 10; x <= 12; ++x) EXPECT_EQ(g.scr.at(x, 7), 15);
}

// The grating routine alone on a white field, with cardw 585.
TEST_F(gratingsvga, GratingBoxes) {
    struct box {
        int16_t x1, x2, fineness;
        std::vector<int> white;  // white columns of the box
    };
    std::vector<int> wide;
    for (int k = 0; k < 18; ++k) {
        // Stripe k of fineness 2 from x1 = 100: 100 + (4k + 3)s .. 100 + (4k + 4)s,
        // s = 585 / 440, rounded inwards (exact rationals).
        const int a = (100 * 440 + 585 * (4 * k + 3) + 439) / 440;
        const int b = (100 * 440 + 585 * (4 * k + 4)) / 440;
        span(wide, a, b);
    }
    const box boxes[] = {
        {100, 200, 2, wide},        // n = 37: 18 stripes, the first over 104 and 105
        {100, 110, 2, {104, 105}},  // n = 3: one stripe
        {100, 105, 2, {}},          // n = 1: stays black
    };
    ASSERT_EQ(wide[0], 104);
    ASSERT_EQ(wide[1], 105);
    for (const box& b : boxes) {
        SCOPED_TRACE(testing::Message() << b.x1 << ".." << b.x2);
        setfillstyle(1, 15);
        bar(0, 0, maxx, 40);
        setcolor(4);
        grating(b.x1, 10, b.x2, 20, b.fineness);
        for (int y = 10; y <= 20; ++y) ASSERT_EQ(columnsof(g.scr, y, 15, b.x1, b.x2), b.white);
        // The box ends where it was asked to: white around it.
        for (int x : {b.x1 - 1, b.x2 + 1}) EXPECT_EQ(g.scr.at(x, 15), 15);
        for (int y : {9, 21}) EXPECT_EQ(g.scr.at(b.x1, y), 15);
        EXPECT_EQ(g.scr.at(b.x1, 10), 0);
        EXPECT_EQ(g.scr.at(b.x2, 20), 0);
        // Fill left solid white, drawing colour untouched.
        bar(0, 30, 2, 32);
        line(5, 35, 7, 35);
        EXPECT_EQ(g.scr.at(1, 31), 15);
        EXPECT_EQ(g.scr.at(6, 35), 4);
    }
}

TEST_F(gratingsvga, BadgeTopLeft) {
    drawthrough(cornerbadges);
    const auto& s = g.scr;
    // Disc about (80, 53), both radii 53: its outline in black at the four extreme
    // points, white just inside them.
    struct point {
        int x, y, colour;
    };
    const point points[] = {
        {27, 53, 0},
        {28, 53, 15},
        {133, 53, 0},
        {132, 53, 15},  // left and right
        {80, 0, 0},
        {80, 1, 15},
        {80, 106, 0},
        {80, 105, 15},  // top and bottom
        // The square x = 54..106, y = 27..79, black, on the white disc.
        {54, 27, 0},
        {106, 27, 0},
        {54, 79, 0},
        {106, 79, 0},
        {55, 46, 0},
        {105, 60, 0},
        {53, 27, 15},
        {107, 27, 15},
        {54, 26, 15},
        {54, 80, 15},
        {107, 79, 15},
        {106, 80, 15},
        // The upper grating y = 27..44, its first stripe in column 57 only.
        {56, 30, 0},
        {57, 27, 15},
        {57, 44, 15},
        {57, 45, 0},
        {58, 30, 0},
        // The lower grating y = 62..79, its first stripe in column 56 only.
        {55, 70, 0},
        {56, 62, 15},
        {56, 79, 15},
        {56, 61, 0},
        {57, 70, 0},
        // The cross's vertical line ends where the upper grating begins.
        {80, 44, 0},
        {79, 50, 0},
        {81, 50, 0},
        {60, 52, 0},
        {60, 54, 0},
    };
    for (const point& p : points) EXPECT_EQ(s.at(p.x, p.y), p.colour) << p.x << "," << p.y;
    for (int y = 45; y <= 61; ++y) EXPECT_EQ(s.at(80, y), 15) << y;
    for (int x = 54; x <= 106; ++x) EXPECT_EQ(s.at(x, 53), 15) << x;
    // Stripe counts: 14 above, 19 below (no two stripes touch at these finenesses).
    auto runs = [&](int y) {
        int n = 0;
        for (int x = 54; x <= 106; ++x)
            if (s.at(x, y) == 15 && s.at(x - 1, y) != 15) ++n;
        return n;
    };
    EXPECT_EQ(runs(35), 14);
    EXPECT_EQ(runs(70), 19);
    // Labels black on the disc, their cells ending one column clear of the square.
    expectglyph(s, 45, 36, '3', 1, 0, 15);
    expectglyph(s, 45, 63, '4', 1, 0, 15);
    for (int y = 27; y <= 79; ++y) {
        EXPECT_EQ(s.at(53, y), 15) << y;
        EXPECT_EQ(s.at(44, y), 15) << y;
    }
}

TEST_F(gratingsvga, FourBadgesAreTheSameShapeAtTheirGridPoints) {
    drawthrough(cornerbadges);
    // Every badge square is black at its corners with the white cross at its centre.
    struct corner {
        int16_t x, y;
    };
    for (const corner c : {corner{2, 2}, corner{2, 16}, corner{20, 2}, corner{20, 16}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const int l = unitx(static_cast<int16_t>(c.x - 1), 1);
        const int r = unitxr(static_cast<int16_t>(c.x + 1), 1);
        const int t = unity(static_cast<int16_t>(c.y - 1), 1);
        const int b = unityb(static_cast<int16_t>(c.y + 1), 1);
        const int cx = unitx(c.x, 1);
        const int cy = unity(c.y, 1);
        EXPECT_EQ(g.scr.at(l, t), 0);
        EXPECT_EQ(g.scr.at(r, b), 0);
        EXPECT_EQ(g.scr.at(l - 1, t), 15);
        EXPECT_EQ(g.scr.at(r + 1, b), 15);
        EXPECT_EQ(g.scr.at(cx, cy), 15);
        EXPECT_EQ(g.scr.at(cx, cy - 5), 15);
        EXPECT_EQ(g.scr.at(l + 2, cy), 15);
        expectglyph(g.scr, l - 9, unity(static_cast<int16_t>(2 * c.y - 1), 2) - 4, '3', 1, 0, 15);
        expectglyph(g.scr, l - 9, unity(static_cast<int16_t>(2 * c.y + 1), 2) - 4, '4', 1, 0, 15);
    }
    // The last badge leaves black drawing and a solid white fill.
    line(0, 5, 3, 5);
    bar(10, 5, 12, 7);
    EXPECT_EQ(g.scr.at(1, 5), 0);
    EXPECT_EQ(g.scr.at(11, 6), 15);
}

}  // namespace
