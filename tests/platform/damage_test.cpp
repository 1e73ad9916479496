// What the kit's drawing changed: the accumulator, and what the kit reports through it.
#include "platform/damage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/display.h"
#include "platform/graphics.h"
#include "support/screen.h"

namespace {

using platform::area;
using platform::changes;
using platform::damage;

// Taking empties the accumulator, so a second call gives an empty list unless something was added
// in between. The copy into a vector lets EXPECT_EQ compare both the number of areas and their
// order.
std::vector<area> held(damage& d) {
    const changes c = d.take();
    return {c.begin(), c.end()};
}

// Areas are half-open: x1 and y1 lie just outside, so {2, 3, 10, 8} covers x 2 to 9 and y 3 to 7.
bool covered(const changes& c, int32_t x, int32_t y) {
    for (const area& a : c)
        if (x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1) return true;
    return false;
}

TEST(Damage, BoxesAreClippedTakenOnceAndKeptApartOnlyWhenFarApart) {
    struct row {
        const char* what;
        std::vector<area> added;  // corners, both included, as the kit passes them
        std::vector<area> want;
    };
    // Corners go in inclusive and come out half-open, so the far edge grows by one: {9, 7, 2, 3}
    // is sorted to 2..9 by 3..7 and held as {2, 3, 10, 8}. When clipping, x 1000 is cut to the
    // width 100, while y 1 becomes 2. The two close fields leave columns 27 to 29 free between
    // them and still become one area from 10 to 47.
    const row rows[] = {
        {"corners in either order", {{9, 7, 2, 3}}, {{2, 3, 10, 8}}},
        {"clipped to the framebuffer", {{-5, -5, 1000, 1}}, {{0, 0, 100, 2}}},
        {"nothing inside: nothing held", {{-9, 0, -1, 10}, {0, 50, 99, 60}}, {}},
        {"a box inside another adds nothing", {{0, 0, 49, 39}, {3, 3, 5, 5}}, {{0, 0, 50, 40}}},
        {"the clock's bar and its digits: one area", {{10, 5, 26, 20}, {10, 6, 25, 13}},
         {{10, 5, 27, 21}}},
        {"two fields close together: merged", {{10, 5, 26, 20}, {30, 5, 46, 20}},
         {{10, 5, 47, 21}}},
        {"two corners of the screen: apart", {{0, 0, 3, 3}, {96, 46, 99, 49}},
         {{0, 0, 4, 4}, {96, 46, 100, 50}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        damage d;
        d.resize(100, 50);
        for (const area& a : r.added) d.add(a.x0, a.y0, a.x1, a.y1);
        EXPECT_EQ(d.any(), !r.want.empty());
        EXPECT_EQ(held(d), r.want);
        EXPECT_FALSE(d.any());  // taken
        EXPECT_EQ(held(d), std::vector<area>{});
    }
}

TEST(Damage, EverythingIsTheWholeFramebufferAndANewSizeForgets) {
    damage d;
    d.resize(64, 32);
    d.add(1, 1, 2, 2);
    // Boxes added before or after addall() lie inside the whole framebuffer, so a single area must
    // remain.
    d.addall();
    d.add(5, 5, 6, 6);
    EXPECT_EQ(held(d), (std::vector<area>{{0, 0, 64, 32}}));
    d.add(1, 1, 2, 2);
    // The box just added is dropped, although it would also fit the new 10 by 10 size.
    d.resize(10, 10);
    EXPECT_FALSE(d.any());
    d.resize(0, 0);  // text mode: nothing can be held
    d.addall();
    d.add(0, 0, 0, 0);
    EXPECT_FALSE(d.any());
}

TEST(Damage, ManyScatteredBoxesMergeIntoAFewThatStillCoverEveryPixel) {
    std::mt19937 random(14);
    for (int round = 0; round < 50; ++round) {
        damage d;
        d.resize(200, 150);
        std::vector<uint8_t> touched(200 * 150, 0);
        const int boxes = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < boxes; ++i) {
            // The first corner runs from -10 to 209 across and from -10 to 159 down, so boxes can
            // cross an edge or miss the 200 by 150 framebuffer. w and h lead to an inclusive
            // corner: 0 makes a box one pixel wide.
            const auto x = static_cast<int32_t>(random() % 220) - 10;
            const auto y = static_cast<int32_t>(random() % 170) - 10;
            const auto w = static_cast<int32_t>(random() % 30);
            const auto h = static_cast<int32_t>(random() % 30);
            d.add(x, y, x + w, y + h);
            for (int32_t yy = std::max(y, 0); yy <= std::min(y + h, 149); ++yy)
                for (int32_t xx = std::max(x, 0); xx <= std::min(x + w, 199); ++xx)
                    touched[static_cast<size_t>(yy * 200 + xx)] = 1;
        }
        const changes c = d.take();
        ASSERT_LE(c.count, changes::most);
        // Merging may cover pixels that no box touched, so the check runs one way: a touched pixel
        // must lie in some area.
        for (int32_t y = 0; y < 150; ++y)
            for (int32_t x = 0; x < 200; ++x)
                if (touched[static_cast<size_t>(y * 200 + x)] != 0) {
                    ASSERT_TRUE(covered(c, x, y)) << "round " << round << " at " << x << "," << y;
                }
    }
}

// Every pixel a drawing call changes lies in what the kit reports afterwards, for each
// kind of call, over random arguments on a busy picture.
TEST(KitChanges, EveryChangedPixelIsReported) {
    testsupport::graphicsmode g(9, 2);  // VGAHI, 640 x 480
    const platform::framebuffer& fb = g.scr.fb;
    std::mt19937 random(10);
    // A quarter of the span is negative: coord(800) gives -200 to 599, so shapes can start off the
    // screen as well as on it.
    const auto coord = [&](int32_t span) {
        return static_cast<int16_t>(static_cast<int32_t>(random() % static_cast<uint32_t>(span)) -
                                    span / 4);
    };
    const auto size = static_cast<size_t>(fb.width) * static_cast<size_t>(fb.height);
    for (int call = 0; call < 600; ++call) {
        // A picture of stripes, so that a flood fill stays in a region and a call that
        // paints a colour already there still shows.
        if (call % 50 == 0) {
            for (int16_t x = 0; x < 640; x += 16) {
                // Stripes 8 pixels wide, one every 16 pixels, take colours 1 to 15 in turn: x =
                // 224 gets 14 % 15 + 1 = 15 and x = 240 starts again at 1.
                setfillstyle(1, static_cast<int16_t>(x / 16 % 15 + 1));
                bar(x, 0, static_cast<int16_t>(x + 7), 479);
            }
        }
        // Earlier drawing, the stripes included, is flushed and its report thrown away before the
        // snapshot. Otherwise a leftover area could cover a pixel that this call changed but did
        // not report, and hide the miss.
        platform::kitflush();
        platform::kittakechanges();
        const std::vector<uint8_t> before(fb.pixels, fb.pixels + size);
        setcolor(static_cast<int16_t>(random() % 16));
        setfillstyle(static_cast<int16_t>(random() % 12), static_cast<int16_t>(random() % 16));
        settextstyle(0, 0, static_cast<int16_t>(1 + random() % 4));
        const int kind = call % 7;
        switch (kind) {
            case 0: bar(coord(800), coord(600), coord(800), coord(600)); break;
            case 1: line(coord(800), coord(600), coord(800), coord(600)); break;
            case 2:
                ellipse(coord(800), coord(600), coord(400), coord(400), coord(300), coord(300));
                break;
            case 3: fillellipse(coord(800), coord(600), coord(300), coord(300)); break;
            case 4: outtextxy(coord(800), coord(600), "Clock 12:34"); break;
            case 5: putpixel(coord(800), coord(600), static_cast<int16_t>(random() % 16)); break;
            default: floodfill(coord(640), coord(480), static_cast<int16_t>(random() % 16)); break;
        }
        platform::kitflush();
        const changes c = platform::kittakechanges();
        for (int32_t y = 0; y < fb.height; ++y)
            for (int32_t x = 0; x < fb.width; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(fb.width) +
                                 static_cast<size_t>(x);
                // Painting a pixel in the colour it already has needs no report, and an area
                // larger than the change passes.
                if (fb.pixels[i] != before[i]) {
                    ASSERT_TRUE(covered(c, x, y)) << "call " << call << " kind " << kind
                                                  << " changed " << x << "," << y;
                }
            }
    }
}

TEST(KitChanges, InitgraphReportsTheWholeScreenAndNothingIsReportedInTextMode) {
    {
        testsupport::graphicsmode g(1, 0);  // CGAC0, 320 x 200
        const changes c = platform::kittakechanges();
        ASSERT_EQ(c.count, 1U);
        EXPECT_EQ(c.areas[0], (area{0, 0, 320, 200}));
        EXPECT_FALSE(platform::kitchanged());
        setcolor(1);
        // Fifteen cells of 8 pixels from x = 300 would end at 420, but the report stops at the
        // screen's 320. One text row 8 pixels high gives y 10 to 18.
        outtextxy(300, 10, "too long to fit");  // counted up to the right edge only
        EXPECT_TRUE(platform::kitchanged());
        const changes t = platform::kittakechanges();
        ASSERT_EQ(t.count, 1U);
        EXPECT_EQ(t.areas[0], (area{300, 10, 320, 18}));
    }
    bar(0, 0, 10, 10);  // after restorecrtmode: ignored
    EXPECT_FALSE(platform::kitchanged());
}

}  // namespace
