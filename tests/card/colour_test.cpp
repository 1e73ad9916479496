// The colour bars, the palette ramp and the colour steps, checked as pixels against the
// worked examples and the fallbacks of the modes with few colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "card/card.h"
#include "geometry/metrics.h"
#include "platform/graphics.h"
#include "support/screen.h"

namespace {

using testsupport::activedriver;
using testsupport::graphicsmode;
using testsupport::paint;

// A stretch of one colour along a row, both ends included.
struct run {
    int colour, first, last;
    bool operator==(const run&) const = default;
};

std::ostream& operator<<(std::ostream& os, const run& r) {
    return os << "{" << r.colour << ", " << r.first << ".." << r.last << "}";
}

std::vector<run> runsof(const graphicsmode& g, int y, int x0, int x1) {
    std::vector<run> runs;
    for (int x = x0; x <= x1; ++x) {
        const int c = g.scr.at(x, y);
        if (!runs.empty() && runs.back().colour == c)
            runs.back().last = x;
        else
            runs.push_back({c, x, x});
    }
    return runs;
}

std::vector<run> runsof(const graphicsmode& g, int y) {
    return runsof(g, y, 0, maxx);
}

// The colour of the fill an element left behind, as the mode shows it.
int leftfill(const graphicsmode& g) {
    bar(0, 0, 0, 0);
    return g.scr.at(0, 0);
}

// ---- Colour bars ----

TEST(ColourBars, WorkedExampleVga) {
    graphicsmode g(9, 2);
    paint(5);
    colourbars();
    // Rows 186 to 212; the first stripes are drawn 107 to 120 (colour 14) and 120 to 133
    // (colour 4). The second, drawn later, owns the shared column 120, and gives up 133
    // to the next pass's first stripe.
    for (int y : {186, 200, 212}) {
        SCOPED_TRACE(y);
        const std::vector<run> head = runsof(g, y, 106, 134);
        ASSERT_GE(head.size(), 4U);
        EXPECT_EQ(head[0], (run{5, 106, 106}));
        EXPECT_EQ(head[1], (run{14, 107, 119}));
        EXPECT_EQ(head[2], (run{4, 120, 132}));
        EXPECT_EQ(head[3].first, 133);
        EXPECT_EQ(head[3].colour, 14);
    }
    for (int y : {185, 213}) {
        EXPECT_EQ(runsof(g, y), (std::vector<run>{{5, 0, maxx}})) << y;
    }
}

struct stripecolours {
    int16_t code, mode;
    int a1, a2, a3, a4, b1, b2;  // as the mode shows them
};

// Units 3 to 8 hold five A1/A2 pairs, units 8 to 14 six B1/B2 pairs, units 14 to 19
// five A3/A4 pairs; neighbouring stripes of one colour merge into one run.
std::vector<int> stripesequence(const stripecolours& c) {
    std::vector<int> seq;
    auto add = [&seq](int colour) {
        if (seq.empty() || seq.back() != colour) seq.push_back(colour);
    };
    for (int i = 0; i < 5; ++i) {
        add(c.a1);
        add(c.a2);
    }
    for (int i = 0; i < 6; ++i) {
        add(c.b1);
        add(c.b2);
    }
    for (int i = 0; i < 5; ++i) {
        add(c.a3);
        add(c.a4);
    }
    return seq;
}

TEST(ColourBars, StripesAndFallbacksInEveryColourCount) {
    const stripecolours cases[] = {
        {9, 2, 14, 4, 9, 12, 1, 14},  // 16 colours
        {3, 0, 14, 4, 9, 12, 1, 14},  // 16 colours, 640 x 200
        {6, 1, 14, 4, 9, 12, 1, 14},  // 256 colours
        {1, 0, 3, 2, 1, 2, 1, 3},     // 4 colours: 4 is not more than 4, so A2 takes 2
        {8, 1, 3, 2, 1, 2, 1, 3},     // 4 colours, another layer
        {4, 1, 3, 2, 1, 2, 1, 3},     // 4 colours, the low two bits
        {7, 0, 1, 1, 1, 1, 1, 1},     // 2 colours: everything shows as colour 1
        {1, 4, 1, 1, 1, 1, 1, 1},    {10, 0, 1, 1, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "driver " << c.code << " mode " << c.mode);
        graphicsmode g(c.code, c.mode);
        const int16_t sentinel = ncolors > 5 ? int16_t{5} : int16_t{0};
        paint(sentinel);
        colourbars();

        const int left = unitx(3, 1);
        const int right = unitxr(19, 1);
        const std::vector<int> want = stripesequence(c);
        for (int y : {int{unity(7, 1)}, int{unityb(8, 1)}}) {
            const std::vector<run> runs = runsof(g, y, left - 1, right + 1);
            ASSERT_EQ(runs.size(), want.size() + 2) << "row " << y;
            EXPECT_EQ(runs.front(), (run{sentinel, left - 1, left - 1}));
            EXPECT_EQ(runs.back(), (run{sentinel, right + 1, right + 1}));
            for (size_t k = 0; k < want.size(); ++k)
                EXPECT_EQ(runs[k + 1].colour, want[k]) << "row " << y << " run " << k;
        }
        EXPECT_EQ(runsof(g, unity(7, 1) - 1), (std::vector<run>{{sentinel, 0, maxx}}));
        EXPECT_EQ(runsof(g, unityb(8, 1) + 1), (std::vector<run>{{sentinel, 0, maxx}}));
        EXPECT_EQ(leftfill(g), c.b2);  // the last bar's fill stays
    }
}

// ---- Palette ramp ----

TEST(PaletteRamp, WorkedExampleVga) {
    graphicsmode g(9, 2);
    activedriver d(9);
    paint(5);
    paletteramp();
    // Rows 266 to 292. Bar 0 spans 107 to 108 (colour 0) and bar 1 108 to 110 (colour 8);
    // each shares its last column with the next bar, which owns it. Bar 255 (colour 255,
    // shown as its low four bits) spans 531 to 532.
    for (int y : {266, 280, 292}) {
        SCOPED_TRACE(y);
        const std::vector<run> head = runsof(g, y, 106, 110);
        EXPECT_EQ(head, (std::vector<run>{{5, 106, 106},
                                          {0, 107, 107},
                                          {8, 108, 109},
                                          {0, 110, 110}}));  // bar 2: 16, shown as 0
        const std::vector<run> tail = runsof(g, y, 531, 533);
        EXPECT_EQ(tail, (std::vector<run>{{15, 531, 532}, {5, 533, 533}}));
    }
    EXPECT_EQ(runsof(g, 265), (std::vector<run>{{5, 0, maxx}}));
    EXPECT_EQ(runsof(g, 293), (std::vector<run>{{5, 0, maxx}}));
}

TEST(PaletteRamp, EveryIndexOnceWith256Colours) {
    // 640 x 480 with 256 colours: the same geometry as the worked example, and every
    // bar keeps at least one column of its own.
    graphicsmode g(6, 0);
    activedriver d(6);
    paint(5);
    paletteramp();
    const std::vector<run> runs = runsof(g, 280, 107, 532);
    ASSERT_EQ(runs.size(), 256U);
    EXPECT_EQ(runs[0], (run{0, 107, 107}));
    EXPECT_EQ(runs[1], (run{8, 108, 109}));
    EXPECT_EQ(runs[255], (run{255, 531, 532}));
    // Group g (32 bars, two units) shows g, g + 8, g + 16, ..., g + 248.
    for (int l = 0; l < 256; ++l)
        EXPECT_EQ(runs[static_cast<size_t>(l)].colour, l / 32 + 8 * (l % 32)) << l;
    EXPECT_EQ(leftfill(g), 255);
}

struct rampcase {
    const char* what;
    int16_t code, mode, driver;
    int (*shown)(int l);  // the colour bar l shows
    int leaves;           // the fill left: the ramp mask as shown
};

TEST(PaletteRamp, MaskFollowsTheDriver) {
    const rampcase cases[] = {
        {"VGA, 16 colours, mask 255 shown as the low four bits", 9, 2, 9,
         [](int l) { return l / 32 + 8 * (l % 2); }, 15},
        {"EGA, 16 colours, mask 15", 3, 1, 3, [](int l) { return l / 32 + 8 * (l % 2); }, 15},
        {"4 colours, mask 3", 1, 0, 1, [](int l) { return (l / 32) & 3; }, 3},
        {"4 colours at 640 x 350, mask 3", 4, 1, 4, [](int l) { return (l / 32) & 3; }, 3},
        {"2 colours, mask 1", 7, 0, 7, [](int l) { return (l / 32) & 1; }, 1},
        {"2 colours at 640 x 480, mask 1", 2, 5, 2, [](int l) { return (l / 32) & 1; }, 1},
        // Driver codes 9 and 6 take mask 255 whatever the mode's colours: numbers above
        // 3 show as 3 in four colours, any but 0 as 1 in two.
        {"code 9 over 4 colours", 1, 0, 9,
         [](int l) {
             const int c = (l % 32) * 8 + l / 32;
             return c > 3 ? 3 : c;
         },
         3},
        {"code 6 over 2 colours", 7, 0, 6, [](int l) { return l == 0 ? 0 : 1; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        graphicsmode g(c.code, c.mode);
        activedriver d(c.driver);
        paletteramp();
        const int top = unity(10, 1);
        const int bottom = unityb(11, 1);
        for (int l = 0; l < 256; ++l) {
            // Bar l keeps its columns up to where bar l + 1 starts.
            const int first = unitx(static_cast<int16_t>(16 * l + 768), 256);
            const int last =
                l < 255 ? unitx(static_cast<int16_t>(16 * l + 784), 256) - 1 : unitxr(19, 1);
            for (int x = first; x <= last; ++x) {
                for (int y : {top, (top + bottom) / 2, bottom}) {
                    ASSERT_EQ(g.scr.at(x, y), c.shown(l)) << "bar " << l << " at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(leftfill(g), c.leaves);
    }
}

// ---- Colour steps ----

// The rows expected across a band when bars (first, last, colour) are drawn in order.
std::vector<run> expectedband(const std::vector<run>& bars, int background) {
    std::vector<int> row(static_cast<size_t>(maxx) + 1, background);
    for (const run& b : bars)
        for (int x = b.first; x <= b.last; ++x) row[static_cast<size_t>(x)] = b.colour;
    std::vector<run> runs;
    for (int x = 0; x <= maxx; ++x) {
        const int c = row[static_cast<size_t>(x)];
        if (!runs.empty() && runs.back().colour == c)
            runs.back().last = x;
        else
            runs.push_back({c, x, x});
    }
    return runs;
}

TEST(ColourSteps, WorkedExampleVga) {
    // Two backgrounds, so that a missing bar of either colour shows.
    for (int16_t sentinel : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(sentinel);
        graphicsmode g(9, 2);
        paint(sentinel);
        coloursteps();
        const int spans[8][2] = {{0, 80},    {80, 159},  {160, 239}, {240, 319},
                                 {320, 399}, {399, 479}, {479, 558}, {559, 639}};
        std::vector<run> upper;
        std::vector<run> lower;
        for (int i = 0; i < 8; ++i) {
            upper.push_back({15 - i, spans[i][0], spans[i][1]});
            lower.push_back({7 - i, spans[i][0], spans[i][1]});
        }
        for (int y : {106, 130, 159}) EXPECT_EQ(runsof(g, y), expectedband(upper, sentinel)) << y;
        for (int y : {319, 340, 372}) EXPECT_EQ(runsof(g, y), expectedband(lower, sentinel)) << y;
        for (int y : {105, 160, 318, 373})
            EXPECT_EQ(runsof(g, y), (std::vector<run>{{sentinel, 0, maxx}})) << y;
        EXPECT_EQ(leftfill(g), 0);
    }
}

struct fewcase {
    int16_t code, mode;
};

TEST(ColourSteps, TwoColoursGiveOneBarOfFullWidth) {
    const fewcase cases[] = {{7, 0}, {1, 4}, {2, 5}, {8, 5}, {10, 0}};
    for (const auto& c : cases) {
        for (int16_t sentinel : {int16_t{0}, int16_t{1}}) {
            SCOPED_TRACE(testing::Message()
                         << "driver " << c.code << " mode " << c.mode << " on " << sentinel);
            graphicsmode g(c.code, c.mode);
            paint(sentinel);
            coloursteps();
            for (int y : {int{unity(4, 1)}, int{unityb(6, 1)}})
                EXPECT_EQ(runsof(g, y), (std::vector<run>{{1, 0, maxx}}));
            for (int y : {int{unity(12, 1)}, int{unityb(14, 1)}})
                EXPECT_EQ(runsof(g, y), (std::vector<run>{{0, 0, maxx}}));
        }
    }
}

TEST(ColourSteps, FourColoursSplitAtTheCentre) {
    const fewcase cases[] = {{1, 0}, {8, 2}, {4, 1}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "driver " << c.code << " mode " << c.mode);
        graphicsmode g(c.code, c.mode);
        coloursteps();
        for (int y : {int{unity(4, 1)}, int{unityb(6, 1)}})
            EXPECT_EQ(runsof(g, y), (std::vector<run>{{3, 0, midx - 1}, {2, midx, maxx}}));
        for (int y : {int{unity(12, 1)}, int{unityb(14, 1)}})
            EXPECT_EQ(runsof(g, y), (std::vector<run>{{1, 0, midx - 1}, {0, midx, maxx}}));
    }
}

TEST(ColourSteps, ClampsAt1024x768) {
    graphicsmode g(6, 1);
    paint(5);
    coloursteps();
    // Bars 0 to 5 start left of the card (threshold 43) and are moved to x = 0; each
    // covers the one before, so bar 5 (colours 250 and 122), drawn 0 to 48, shows from
    // 0 up to column 48, which bar 6 owns. Every later bar keeps columns of its own, and
    // bars 122 to 127 all end at 1023, each visible up to where the next one starts.
    struct band {
        int y, top;  // a row and the colour of the band's first bar
    };
    for (const band b : {band{unity(4, 1), 255}, band{unityb(6, 1), 255}, band{unity(12, 1), 127},
                         band{unityb(14, 1), 127}}) {
        SCOPED_TRACE(b.y);
        const std::vector<run> runs = runsof(g, b.y);
        ASSERT_EQ(runs.size(), 128U - 5U);
        EXPECT_EQ(runs.front(), (run{b.top - 5, 0, 47}));
        EXPECT_EQ(runs[1].first, 48);
        for (size_t k = 0; k < runs.size(); ++k)
            EXPECT_EQ(runs[k].colour, b.top - 5 - static_cast<int>(k)) << k;
        EXPECT_EQ(runs.back().colour, b.top - 127);
        EXPECT_EQ(runs.back().last, 1023);
    }
}

}  // namespace
