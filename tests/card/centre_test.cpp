// The centre split, the centre box and the driver caption, checked as pixels against the
// worked example at 640 x 480.
#include "card/centre.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "card/card.h"
#include "geometry/metrics.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/raster.h"
#include "support/screen.h"

namespace {

using testsupport::activedriver;
using testsupport::count;
using testsupport::expectglyph;
using testsupport::graphicsmode;
using testsupport::paint;

struct point {
    int x, y, colour;
};

// ---- Centre split ----

TEST(CentreSplit, WorkedExampleVga) {
    graphicsmode g(9, 2);
    paint(5);
    centresplit();
    const point points[] = {
        // Left box x 107 to 239, right box 399 to 532; upper halves 213 to 239, lower
        // halves 240 to 266. Left: white above, black below; right the other way.
        {200, 215, 15},
        {200, 262, 0},
        {500, 235, 0},
        {500, 245, 15},
        {107, 220, 15},
        {239, 220, 15},
        {107, 239, 15},
        {107, 240, 0},
        {399, 220, 0},
        {532, 220, 0},
        {399, 262, 15},
        {532, 250, 15},
        // Just outside the boxes.
        {106, 220, 5},
        {240, 220, 5},
        {150, 212, 5},
        {150, 267, 5},
        {398, 250, 5},
        {533, 250, 5},
        {450, 212, 5},
        {450, 267, 5},
        // The line ends: white from (107, 266) and to (532, 213) across the black halves,
        // black from (107, 213) and to (532, 266) across the white ones. Each pair meets
        // on the centre line, where the black line, drawn last, owns the pixel.
        {107, 266, 15},
        {532, 213, 15},
        {107, 213, 0},
        {532, 266, 0},
        {240, 240, 0},
        {399, 240, 0},
    };
    for (const point& p : points) EXPECT_EQ(g.scr.at(p.x, p.y), p.colour) << p.x << "," << p.y;

    // Each line crosses its half box one pixel a column (it runs mostly across), close
    // to the straight segment between its ends.
    struct diagonal {
        int x1, y1, x2, y2;
        int top, bottom;  // the rows of the half box it crosses
        uint8_t colour;
    };
    const diagonal lines[] = {
        {107, 266, 240, 240, 240, 266, 15},  // white, left box, lower half
        {107, 213, 240, 240, 213, 239, 0},   // black, left box, upper half
        {399, 240, 532, 213, 213, 239, 15},  // white, right box, upper half
        {399, 240, 532, 266, 240, 266, 0},   // black, right box, lower half
    };
    for (const diagonal& d : lines) {
        for (int x = d.x1 + 1; x < d.x2; ++x) {
            int found = -1;
            int hits = 0;
            for (int y = d.top; y <= d.bottom; ++y) {
                if (g.scr.at(x, y) == d.colour) {
                    found = y;
                    ++hits;
                }
            }
            const int along = d.y1 + (d.y2 - d.y1) * (x - d.x1) / (d.x2 - d.x1);
            if (found == -1) {  // the line left the half box where it meets the centre row
                EXPECT_TRUE(along == 239 || along == 240 || along == 241) << x;
                continue;
            }
            EXPECT_EQ(hits, 1) << "column " << x;
            EXPECT_LE(std::abs(found - along), 1) << "column " << x;
        }
    }
}

// At 640 x 350 the first row of unit row 10 (194) lies below the boxes' last row (193):
// the lines that end there stick out by one pixel.
TEST(CentreSplit, LineEndsBelowTheBoxes) {
    graphicsmode g(3, 1);
    ASSERT_EQ(unity(10, 1), 194);
    ASSERT_EQ(unityb(10, 1), 193);
    paint(5);
    centresplit();
    const point points[] = {
        {120, 194, 15},
        {520, 194, 0},  // the white line's start, the black line's end
        {150, 194, 5},
        {490, 194, 5},
        {300, 194, 5},
        // The boxes run from 120 to 244 and from 395 to 519, rows 155 to 193.
        {120, 193, 0},
        {519, 190, 15},
        {520, 190, 5},
        {119, 190, 5},
        {120, 155, 0},
        {520, 155, 15},  // the other two lines' ends, at the top
    };
    for (const point& p : points) EXPECT_EQ(g.scr.at(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(CentreSplit, LeavesWhiteFillAndBlackColour) {
    graphicsmode g(9, 2);
    paint(5);
    centresplit();
    line(0, 0, 0, 0);
    bar(1, 0, 1, 0);
    EXPECT_EQ(g.scr.at(0, 0), 0);
    EXPECT_EQ(g.scr.at(1, 0), 15);
}

// ---- Centre box ----

TEST(CentreBox, WorkedExampleVga) {
    graphicsmode g(9, 2);
    paint(5);
    setcolor(3);  // the box sets its own colour
    centrebox();
    // The box covers x 240 to 399, y 213 to 266, in the background colour.
    const point points[] = {
        {240, 213, 8},
        {399, 213, 8},
        {240, 266, 8},
        {399, 266, 8},
        {260, 230, 8},
        {239, 230, 5},
        {400, 230, 5},
        {260, 212, 5},
        {260, 267, 5},
        // The single pixels on the centre line, at units 9 and 13.
        {266, 240, 15},
        {373, 240, 15},
        {265, 240, 8},
        {267, 240, 8},
        {266, 239, 8},
        {266, 241, 8},
        {372, 240, 8},
        {374, 240, 8},
    };
    for (const point& p : points) EXPECT_EQ(g.scr.at(p.x, p.y), p.colour) << p.x << "," << p.y;
    // Vertical lines at x 293, 320 and 346 from y 213 to 266; the horizontal line at
    // y 240 from x 293 to 346.
    for (int x : {293, 320, 346}) {
        for (int y = 213; y <= 266; ++y) EXPECT_EQ(g.scr.at(x, y), 15) << x << "," << y;
        EXPECT_EQ(g.scr.at(x, 212), 5) << x;
        EXPECT_EQ(g.scr.at(x, 267), 5) << x;
        EXPECT_EQ(g.scr.at(x - 1, 230), 8) << x;
        EXPECT_EQ(g.scr.at(x + 1, 230), 8) << x;
    }
    for (int x = 293; x <= 346; ++x) EXPECT_EQ(g.scr.at(x, 240), 15) << x;
    EXPECT_EQ(g.scr.at(292, 240), 8);
    EXPECT_EQ(g.scr.at(347, 240), 8);
    EXPECT_EQ(g.scr.at(320, 239), 15);
    EXPECT_EQ(g.scr.at(300, 239), 8);
    EXPECT_EQ(g.scr.at(300, 241), 8);
    // Nothing but the box: 160 x 54 pixels.
    EXPECT_EQ(count(g.scr, 5), 640 * 480 - 160 * 54);

    // It leaves colour 15 for the border and the caption, and the background fill.
    line(0, 0, 0, 0);
    bar(1, 0, 1, 0);
    EXPECT_EQ(g.scr.at(0, 0), 15);
    EXPECT_EQ(g.scr.at(1, 0), 8);
}

TEST(CentreBox, VerticalLinesReachUnitRowTen) {
    graphicsmode g(3, 1);  // 640 x 350: the box ends at 193, unit row 10 starts at 194
    paint(5);
    centrebox();
    for (int x : {295, 320, 345}) {
        EXPECT_EQ(g.scr.at(x, 155), 15) << x;
        EXPECT_EQ(g.scr.at(x, 194), 15) << x;
        EXPECT_EQ(g.scr.at(x, 195), 5) << x;
        EXPECT_EQ(g.scr.at(x + 1, 194), 5) << x;
        EXPECT_EQ(g.scr.at(x + 1, 193), 8) << x;
    }
    EXPECT_EQ(g.scr.at(245, 193), 8);
    EXPECT_EQ(g.scr.at(394, 155), 8);
    EXPECT_EQ(g.scr.at(395, 155), 5);
}

// ---- Driver caption ----

struct captioncase {
    int16_t code, mode, driver;
    const char* name;
    int16_t colour;  // the drawing colour the caption finds
    int scale;
    int y;
    int xs[7];  // letters' left edges
};

TEST(DriverCaption, OneLetterPerUnitFromColumnFour) {
    const captioncase cases[] = {
        // The caption only reads the driver code, so any code can stand over any mode.
        {9, 2, 6, "IBM8514", 15, 1, 9, {143, 169, 196, 222, 249, 276, 302}},
        {9, 2, 9, "VGA", 15, 1, 9, {143, 169, 196}},
        {9, 2, 5, "EGAMONO", 12, 1, 9, {143, 169, 196, 222, 249, 276, 302}},
        // 1024 x 768, text magnified twice: centred with half a cell of 8.
        {6, 1, 6, "IBM8514", 15, 2, 13, {227, 269, 312, 354, 397, 440, 482}},
        // 640 x 350 (card 550 wide): the centres 157.5, 182.5 and 207.5 truncate.
        {3, 1, 3, "EGA", 15, 1, 6, {153, 178, 203}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        graphicsmode g(c.code, c.mode);
        activedriver d(c.driver);
        paint(5);
        setcolor(c.colour);
        drivercaption();
        int set = 0;
        for (size_t j = 0; j < std::strlen(c.name); ++j) {
            set +=
                expectglyph(g.scr, c.xs[j], c.y, c.name[j], c.scale, static_cast<uint8_t>(c.colour), 5);
        }
        EXPECT_EQ(count(g.scr, 5), (maxx + 1) * (maxy + 1) - set);  // nothing else drawn
        EXPECT_EQ(captionchar[0], c.name[std::strlen(c.name) - 1]);
        EXPECT_EQ(captionchar[1], '\0');
    }
}

TEST(DriverCaption, NothingForACodeNoRowHas) {
    for (int16_t code : {int16_t{0}, int16_t{11}, int16_t{-1}, int16_t{-2}}) {
        SCOPED_TRACE(code);
        graphicsmode g(9, 2);
        activedriver d(code);
        paint(5);
        setcolor(15);
        std::strcpy(captionchar, "x");
        const uint32_t before = platform::kitchanges();
        drivercaption();
        EXPECT_EQ(platform::kitchanges(), before);
        EXPECT_EQ(count(g.scr, 5), 640 * 480);
        EXPECT_STREQ(captionchar, "x");
    }
}

// In the whole card the caption comes after the border, in the white that the centre
// box set and the border kept.
TEST(DriverCaption, WhiteInTheCard) {
    graphicsmode g(9, 2);
    activedriver d(9);
    drawcard();
    const int xs[] = {143, 169, 196};
    for (int j = 0; j < 3; ++j) expectglyph(g.scr, xs[j], 9, "VGA"[j], 1, 15, -1);
}

}  // namespace
