#include "card/grey.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "card/card.h"
#include "geometry/metrics.h"
#include "platform/drivers.h"
#include "platform/graphics.h"
#include "support/screen.h"

namespace {

using testsupport::drawthrough;

TEST(GreyPatterns, EachIsA4x4TileWithOneMoreWhitePixelThanTheLast) {
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        int set = 0;
        for (int r = 0; r < 8; ++r) {
            const uint8_t row = greypatterns[k][r];
            set += std::popcount(row);
            EXPECT_EQ(row, greypatterns[k][r & 3]);  // rows 4 to 7 repeat 0 to 3
            EXPECT_EQ(row >> 4, row & 15);           // both halves of a row alike
        }
        EXPECT_EQ(set, 4 * (k + 1));
    }
}

// Whether pattern k, laid on the screen grid, paints (x, y) white.
bool patternwhite(int k, int x, int y) {
    return ((greypatterns[k][y & 7] >> (7 - (x & 7))) & 1) != 0;
}

class vga : public ::testing::Test {
  protected:
    testsupport::graphicsmode g{9, 2};  // 640 x 480, 16 colours: cardw 585, cardh 479
};

TEST_F(vga, WedgePatchesSpanUnits2To20OnABlackBand) {
    drawthrough(greywedge);
    const int top = 160;
    const int bottom = 186;
    struct patch {
        int left, right;
    };
    // Neighbouring patches share a column wherever unitxr and unitx of their common
    // edge coincide.
    const patch patches[16] = {{80, 110},  {110, 140}, {140, 169}, {170, 199},
                               {200, 229}, {230, 259}, {260, 289}, {290, 319},
                               {320, 349}, {349, 379}, {379, 409}, {409, 439},
                               {439, 469}, {469, 498}, {499, 528}, {529, 558}};
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < 80; ++x) ASSERT_EQ(g.scr.at(x, y), 0) << x << "," << y;
        for (int x = 559; x <= maxx; ++x) ASSERT_EQ(g.scr.at(x, y), 0) << x << "," << y;
    }
    for (int x : {5, 600}) {
        EXPECT_EQ(g.scr.at(x, top - 1), bgcolor);
        EXPECT_EQ(g.scr.at(x, bottom + 1), bgcolor);
    }
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(testing::Message() << "patch " << k);
        for (int x = patches[k].left; x <= patches[k].right; ++x) {
            // A column shared with the next patch shows the next patch's pattern.
            const int owner = k < 15 && x == patches[k + 1].left ? k + 1 : k;
            for (int y = top; y <= bottom; ++y)
                ASSERT_EQ(g.scr.at(x, y), patternwhite(owner, x, y) ? 15 : 0) << x << "," << y;
        }
    }
}

TEST_F(vga, SharedWedgeColumnsShowTheLaterPatch) {
    // The columns where patch k's right edge meets patch k + 1's left edge and the two
    // patterns differ there, so the picture tells which patch drew last. Columns 140
    // (patches 1 and 2) and 439 (11 and 12) are shared too, but both patterns paint them
    // alike, so no picture can tell their owner.
    struct shared {
        int x, later;
    };
    const shared columns[] = {{110, 1}, {349, 9}, {379, 10}, {409, 11}, {469, 13}};
    drawthrough(greywedge);
    for (const shared& c : columns) {
        SCOPED_TRACE(c.x);
        bool differ = false;
        for (int y = 0; y < 8; ++y)
            differ = differ || patternwhite(c.later, c.x, y) != patternwhite(c.later - 1, c.x, y);
        ASSERT_TRUE(differ);
        for (int y = 160; y <= 186; ++y)
            ASSERT_EQ(g.scr.at(c.x, y), patternwhite(c.later, c.x, y) ? 15 : 0) << y;
    }
}

TEST(GreyWedge, BlackBandInEveryModeUnder16Colours) {
    for (const auto& m : testsupport::allmodes()) {
        SCOPED_TRACE(m.name);
        testsupport::graphicsmode g(m.code, m.mode);
        drawthrough(greywedge);
        const int top = unity(6, 1);
        const int bottom = unityb(7, 1);
        const uint8_t white = platform::reducecolour(*g.scr.mode, 15);
        int whites = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x <= maxx; ++x) {
                const uint8_t c = g.scr.at(x, y);
                ASSERT_TRUE(c == 0 || c == white) << x << "," << y;
                whites += c == white ? 1 : 0;
            }
        // The fill the wedge leaves: all-white pattern 15, or the black it started with.
        bar(0, 0, 3, 3);
        if (ncolors < 16) {
            EXPECT_EQ(whites, 0);
            EXPECT_EQ(g.scr.at(1, 1), 0);
        } else {
            EXPECT_GT(whites, 0);
            EXPECT_EQ(g.scr.at(1, 1), white);
        }
    }
}

// Whether (x, y) lies at least `margin` pixels inside (negative: outside) the ellipse
// about (cx, cy) with radii rx, ry.
bool inellipse(int x, int y, int cx, int cy, int rx, int ry, int margin) {
    const int64_t a = rx - margin;
    const int64_t b = ry - margin;
    const int64_t dx = x - cx;
    const int64_t dy = y - cy;
    return dx * dx * b * b + dy * dy * a * a < a * a * b * b;
}

struct region {
    int x1, x2, colour;  // 0 black, 15 white (before reduction)
};

TEST_F(vga, StepRowSpans) {
    drawthrough(steprow);
    // Rows 373 to 398; columns 5 (160..186) and 16 (452..479) depend on the disc.
    const region spans[] = {
        {0, 26, 15},    {27, 133, 0},   {134, 159, 15}, {187, 213, 0},
        {214, 239, 15}, {240, 266, 0},  {267, 292, 15}, {293, 319, 0},
        {320, 345, 15}, {346, 372, 0},  {373, 398, 15}, {399, 425, 0},
        {426, 451, 15}, {480, 505, 15}, {506, 612, 0},  {613, 639, 15},
    };
    for (int y = 373; y <= 398; ++y)
        for (const region& r : spans)
            for (int x = r.x1; x <= r.x2; ++x) ASSERT_EQ(g.scr.at(x, y), r.colour) << x << "," << y;
    // The white line along the row's last pixel line, across the whole width.
    for (int x = 0; x <= maxx; ++x) ASSERT_EQ(g.scr.at(x, 399), 15) << x;
    // Nothing of the row above it: the grid line at y = 372 is not the row's.
    EXPECT_EQ(g.scr.at(5, 372), bgcolor);
    EXPECT_EQ(g.scr.at(120, 372), bgcolor);
}

TEST_F(vga, StepRowEndColumnsDifferInsideAndOutsideTheDisc) {
    drawthrough(steprow);
    struct point {
        int x, y, colour;
    };
    const point points[] = {
        {161, 398, 0},   // seed of the first fill: the corner outside the disc, now black
        {160, 398, 15},  // the grid line that bounds it on the left
        {186, 374, 15},  // column 5 inside the disc
        {478, 398, 15},  // seed of the second fill: the corner outside the disc, now white
        {479, 398, 15},  // the square's column taken from column 17, outside the disc
        {453, 374, 0},   // column 16 inside the disc stays black
        {479, 374, 0},
    };
    for (const point& p : points) EXPECT_EQ(g.scr.at(p.x, p.y), p.colour) << p.x << "," << p.y;

    // Away from the disc's edge (2 pixels either side) the two columns are one colour
    // each side; the background is gone from column 5, and the second fill has not
    // leaked into the part of the column-16 square inside the disc.
    const int r = 213;
    for (int y = 373; y <= 398; ++y) {
        for (int x = 161; x <= 186; ++x) {
            const uint8_t c = g.scr.at(x, y);
            if (inellipse(x, y, 320, 240, r, r, 2)) {
                ASSERT_EQ(c, 15) << x << "," << y;
            } else if (!inellipse(x, y, 320, 240, r, r, -2)) {
                ASSERT_EQ(c, 0) << x << "," << y;
            } else {
                ASSERT_NE(c, bgcolor) << x << "," << y;
            }
        }
        for (int x = 452; x <= 479; ++x) {
            const uint8_t c = g.scr.at(x, y);
            if (inellipse(x, y, 320, 240, r, r, 2)) {
                ASSERT_EQ(c, 0) << x << "," << y;
            } else if (!inellipse(x, y, 320, 240, r, r, -2)) {
                ASSERT_EQ(c, 15) << x << "," << y;
            }
        }
    }
    // The element leaves drawing colour 15 and a solid white fill.
    line(0, 1, 3, 1);
    bar(0, 5, 3, 7);
    EXPECT_EQ(g.scr.at(1, 1), 15);
    EXPECT_EQ(g.scr.at(1, 6), 15);
}

// The step row in every mode: its unit columns, in the colours that 0 and 15 become.
TEST(StepRow, EveryModeInItsOwnColours) {
    for (const auto& m : testsupport::allmodes()) {
        SCOPED_TRACE(m.name);
        testsupport::graphicsmode g(m.code, m.mode);
        drawthrough(steprow);
        const int white = platform::reducecolour(*g.scr.mode, 15);
        const int t = unity(14, 1);
        const int b = unityb(15, 1);
        const int closing = unity(15, 1);
        const int last = closing <= b ? closing - 1 : b;
        const int cardleft = unitx(0, 1);
        const int cardright = unitxr(22, 1);
        // Unit columns by colour; 5 and 16 depend on the disc.
        const int colours[22] = {0, 0, 0, 0, 1, -1, 0, 1, 0, 1, 0,
                                 1, 0, 1, 0, 1, -1, 1, 0, 0, 0, 0};
        for (int y = t; y <= last; ++y) {
            for (int x = 0; x < cardleft; ++x) ASSERT_EQ(g.scr.at(x, y), white) << x << "," << y;
            for (int x = cardright + 1; x <= maxx; ++x)
                ASSERT_EQ(g.scr.at(x, y), white) << x << "," << y;
            for (int j = 0; j < 22; ++j) {
                if (colours[j] < 0) continue;
                // The inside of the column, clear of the edges two bars may share.
                for (int x = unitx(static_cast<int16_t>(j), 1) + 1;
                     x < unitxr(static_cast<int16_t>(j + 1), 1); ++x)
                    ASSERT_EQ(g.scr.at(x, y), colours[j] != 0 ? white : 0)
                        << "column " << j << ": " << x << "," << y;
            }
        }
        for (int x = 0; x <= maxx; ++x) ASSERT_EQ(g.scr.at(x, closing), white) << x;

        const int rx = (8 * cardw + 11) / 22;
        const int ry = (8 * cardh + 9) / 18;
        struct endcolumn {
            int j, inside, outside;
        };
        // Where the arc's first pixel stays more than one line above the closing line,
        // the second fill runs through the open line into the part of the square inside
        // the disc and the whole square turns white. At 1024 x 768 the arc starts at
        // y = 637.4 over a line at 639; at 640 x 400 the arc's lowest pixel is (456, 331)
        // over a line at 333.
        const bool open =
            std::string_view(m.name) == "IBM8514HI" || std::string_view(m.name) == "ATT400HI";
        const endcolumn ends[] = {{5, white, 0}, {16, open ? white : 0, white}};
        for (const endcolumn& e : ends) {
            SCOPED_TRACE(testing::Message() << "column " << e.j);
            int insides = 0;
            int outsides = 0;
            for (int y = t; y <= last; ++y)
                for (int x = unitx(static_cast<int16_t>(e.j), 1) + 1;
                     x < unitxr(static_cast<int16_t>(e.j + 1), 1); ++x) {
                    if (inellipse(x, y, midx, midy, rx, ry, 2)) {
                        ASSERT_EQ(g.scr.at(x, y), e.inside) << x << "," << y;
                        ++insides;
                    } else if (!inellipse(x, y, midx, midy, rx, ry, -2)) {
                        ASSERT_EQ(g.scr.at(x, y), e.outside) << x << "," << y;
                        ++outsides;
                    }
                }
            EXPECT_GT(insides, 0);
            EXPECT_GT(outsides, 0);
            if (open) {
                for (int y = t; y <= last; ++y)
                    for (int x = unitx(16, 1); x <= unitxr(17, 1); ++x)
                        ASSERT_EQ(g.scr.at(x, y), white) << x << "," << y;
            }
        }
    }
}

// A card as wide as the screen (the tall fit): the margin bars shrink to columns 0 and
// maxx, and the black bars take those over.
TEST(StepRow, CardAsWideAsTheScreenLeavesNoWhiteMargin) {
    testsupport::graphicsmode g(9, 2);
    xasp = 7000;
    cardfit();
    ASSERT_EQ(cardw, maxx);
    ASSERT_EQ(cardh, 365);
    drawthrough(steprow);
    const int t = unity(14, 1);
    const int b = unityb(15, 1);
    for (int y = t; y <= b && y < unity(15, 1); ++y) {
        EXPECT_EQ(g.scr.at(0, y), 0) << y;
        EXPECT_EQ(g.scr.at(maxx, y), 0) << y;
    }
}

}  // namespace
