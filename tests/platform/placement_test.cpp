#include "platform/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/drivers.h"

namespace {

using platform::modeinfo;
using platform::place;
using platform::placement;

// One row per pixel shape of the kit's modes and per output. Worked by hand, e.g.:
// 640 x 200 at xasp 4500 is 2,880,000 : 2,000,000 = 1.44 wide, wider than 640 x 480, so it
// takes the full 640 and 640 / 1.44 = 444.4 -> 444 rows, (480 - 444) / 2 = 18 above;
// 444 / 200 = 2 whole rows a pixel, 444 != 400, so a filtered pass follows.
// 720 x 348 at 7500 on 1280 x 1024: 1280 / 1.5517 = 824.9 -> 825 high, 99 above, 1 x 2.
// 640 x 350 at 7750 on 3840 x 2160: 2160 x 1.41714 = 3061.0 -> 3061 wide, 389 to the left,
// 3061 / 640 = 4 and 2160 / 350 = 6.
struct row {
    int16_t width, height, xasp;
    int32_t outw, outh;
    int32_t x, y, w, h, factorx, factory;
    bool smooth;
};

constexpr row rows[] = {
    // The 320 x 200 four-colour modes.
    {320, 200, 8333, 640, 480, 0, 0, 640, 480, 2, 2, true},
    {320, 200, 8333, 1280, 1024, 0, 32, 1280, 960, 4, 4, true},
    {320, 200, 8333, 1920, 1080, 240, 0, 1440, 1080, 4, 5, true},
    {320, 200, 8333, 2560, 1440, 320, 0, 1920, 1440, 6, 7, true},
    {320, 200, 8333, 3840, 2160, 480, 0, 2880, 2160, 9, 10, true},
    // 640 x 200 two-colour.
    {640, 200, 4167, 640, 480, 0, 0, 640, 480, 1, 2, true},
    {640, 200, 4167, 1280, 1024, 0, 32, 1280, 960, 2, 4, true},
    {640, 200, 4167, 1920, 1080, 240, 0, 1440, 1080, 2, 5, true},
    {640, 200, 4167, 2560, 1440, 320, 0, 1920, 1440, 3, 7, true},
    {640, 200, 4167, 3840, 2160, 480, 0, 2880, 2160, 4, 10, true},
    // 640 x 200 sixteen-colour: wider than 4:3.
    {640, 200, 4500, 640, 480, 0, 18, 640, 444, 1, 2, true},
    {640, 200, 4500, 1280, 1024, 0, 67, 1280, 889, 2, 4, true},
    {640, 200, 4500, 1920, 1080, 182, 0, 1555, 1080, 2, 5, true},
    {640, 200, 4500, 2560, 1440, 243, 0, 2074, 1440, 3, 7, true},
    {640, 200, 4500, 3840, 2160, 365, 0, 3110, 2160, 4, 10, true},
    // 640 x 350.
    {640, 350, 7750, 640, 480, 0, 14, 640, 452, 1, 1, true},
    {640, 350, 7750, 1280, 1024, 0, 60, 1280, 903, 2, 2, true},
    {640, 350, 7750, 1920, 1080, 194, 0, 1531, 1080, 2, 3, true},
    {640, 350, 7750, 2560, 1440, 259, 0, 2041, 1440, 3, 4, true},
    {640, 350, 7750, 3840, 2160, 389, 0, 3061, 2160, 4, 6, true},
    // 640 x 400.
    {640, 400, 8750, 640, 480, 0, 11, 640, 457, 1, 1, true},
    {640, 400, 8750, 1280, 1024, 0, 55, 1280, 914, 2, 2, true},
    {640, 400, 8750, 1920, 1080, 204, 0, 1512, 1080, 2, 2, true},
    {640, 400, 8750, 2560, 1440, 272, 0, 2016, 1440, 3, 3, true},
    {640, 400, 8750, 3840, 2160, 408, 0, 3024, 2160, 4, 5, true},
    // 640 x 480 square pixels: whole factors fit exactly wherever the output allows.
    {640, 480, 10000, 640, 480, 0, 0, 640, 480, 1, 1, false},
    {640, 480, 10000, 1280, 1024, 0, 32, 1280, 960, 2, 2, false},
    {640, 480, 10000, 1920, 1080, 240, 0, 1440, 1080, 2, 2, true},
    {640, 480, 10000, 2560, 1440, 320, 0, 1920, 1440, 3, 3, false},
    {640, 480, 10000, 3840, 2160, 480, 0, 2880, 2160, 4, 4, true},
    // 720 x 348.
    {720, 348, 7500, 640, 480, 0, 34, 640, 412, 1, 1, true},
    {720, 348, 7500, 1280, 1024, 0, 99, 1280, 825, 1, 2, true},
    {720, 348, 7500, 1920, 1080, 122, 0, 1676, 1080, 2, 3, true},
    {720, 348, 7500, 2560, 1440, 163, 0, 2234, 1440, 3, 4, true},
    {720, 348, 7500, 3840, 2160, 244, 0, 3352, 2160, 4, 6, true},
    // 720 x 350.
    {720, 350, 6481, 640, 480, 0, 0, 640, 480, 1, 1, true},
    {720, 350, 6481, 1280, 1024, 0, 32, 1280, 960, 1, 2, true},
    {720, 350, 6481, 1920, 1080, 240, 0, 1440, 1080, 2, 3, true},
    {720, 350, 6481, 2560, 1440, 320, 0, 1920, 1440, 2, 4, true},
    {720, 350, 6481, 3840, 2160, 480, 0, 2880, 2160, 4, 6, true},
    // 1024 x 768: smaller outputs shrink it with the filtered pass alone.
    {1024, 768, 10000, 640, 480, 0, 0, 640, 480, 1, 1, true},
    {1024, 768, 10000, 1280, 1024, 0, 32, 1280, 960, 1, 1, true},
    {1024, 768, 10000, 1920, 1080, 240, 0, 1440, 1080, 1, 1, true},
    {1024, 768, 10000, 2560, 1440, 320, 0, 1920, 1440, 1, 1, true},
    {1024, 768, 10000, 3840, 2160, 480, 0, 2880, 2160, 2, 2, true},
};

TEST(Placement, EveryModeOnEveryOutputMatchesItsRow) {
    for (const platform::adapter& a : platform::adapters()) {
        for (const modeinfo& m : a.modes) {
            ASSERT_EQ(m.yasp, 10000) << m.name;
            int found = 0;
            for (const row& r : rows) {
                if (r.width != m.width || r.height != m.height || r.xasp != m.xasp) continue;
                ++found;
                SCOPED_TRACE(testing::Message() << m.name << " on " << r.outw << "x" << r.outh);
                const placement p = place(m, r.outw, r.outh);
                EXPECT_EQ(p.x, r.x);
                EXPECT_EQ(p.y, r.y);
                EXPECT_EQ(p.w, r.w);
                EXPECT_EQ(p.h, r.h);
                EXPECT_EQ(p.factorx, r.factorx);
                EXPECT_EQ(p.factory, r.factory);
                EXPECT_EQ(p.smooth, r.smooth);
            }
            EXPECT_EQ(found, 5) << m.name << " has no rows for its pixel shape";
        }
    }
}

// Over many output sizes, including odd and tiny ones: the rectangle lies inside the
// output, touches two opposite edges, is centred, keeps the shape to within rounding, and
// the whole factors are the largest that fit.
TEST(Placement, HoldsItsRulesOnAnyOutput) {
    for (const platform::adapter& a : platform::adapters()) {
        for (const modeinfo& m : a.modes) {
            const int64_t pw = int64_t{m.width} * m.xasp;
            const int64_t ph = int64_t{m.height} * m.yasp;
            for (int32_t outw = 1; outw <= 4000; outw += 37) {
                for (int32_t outh = 1; outh <= 2500; outh += 41) {
                    SCOPED_TRACE(testing::Message() << m.name << " on " << outw << "x" << outh);
                    const placement p = place(m, outw, outh);
                    ASSERT_GE(p.w, 1);
                    ASSERT_GE(p.h, 1);
                    ASSERT_TRUE(p.w == outw || p.h == outh);
                    ASSERT_LE(p.w, outw);
                    ASSERT_LE(p.h, outh);
                    ASSERT_EQ(p.x, (outw - p.w) / 2);
                    ASSERT_EQ(p.y, (outh - p.h) / 2);
                    // The free side is within half a pixel of the exact shape, unless it
                    // was held at one pixel.
                    if (p.w == outw && p.h > 1) {
                        ASSERT_LE(std::llabs(2 * int64_t{p.h} * pw - 2 * int64_t{outw} * ph), pw);
                    }
                    if (p.h == outh && p.w > 1 && p.w < outw) {
                        ASSERT_LE(std::llabs(2 * int64_t{p.w} * ph - 2 * int64_t{outh} * pw), ph);
                    }
                    const int32_t fx = p.w / m.width;
                    const int32_t fy = p.h / m.height;
                    ASSERT_EQ(p.factorx, fx > 0 ? fx : 1);
                    ASSERT_EQ(p.factory, fy > 0 ? fy : 1);
                    ASSERT_EQ(p.smooth, p.w != p.factorx * m.width || p.h != p.factory * m.height);
                }
            }
        }
    }
}

TEST(Placement, AnOutputWithoutPixelsGetsNothing) {
    const modeinfo& vga = *platform::findmode(9, 2);
    for (const auto& [w, h] : {std::pair{0, 480}, {640, 0}, {0, 0}, {-5, 480}}) {
        const placement p = place(vga, w, h);
        EXPECT_EQ(p.w, 0);
        EXPECT_EQ(p.h, 0);
    }
}

}  // namespace

namespace {

using platform::picture;
using platform::placeinteger;
using platform::placeon;
using platform::scaling;

// Whole factors only, worked by hand: the displayed shape fx x width : fy x height against
// the physical one is fx * yasp : fy * xasp, best nearest 1. 320 x 200 at 8333 on
// 1920 x 1080 allows fx <= 6, fy <= 5: 4 : 5 is 0.8 against 0.8333 (off by 4%), 5 : 5 and
// 1 : 1 by 20%, so 1280 x 1000. 640 x 350 at 7750: fx, fy <= 3: 2 : 3 (0.667 against
// 0.775, 16%) beats 1 : 1 (29%). 640 x 480: 1 : 1 and 2 : 2 are exact, the larger wins.
TEST(IntegerPlacement, TheClosestShapeInWholeFactors) {
    struct {
        int16_t code, mode;
        int32_t outw, outh;
        int32_t x, y, factorx, factory;
    } cases[] = {
        {1, 0, 1920, 1080, 320, 40, 4, 5},     // 320 x 200, 8333
        {2, 4, 1920, 1080, 320, 40, 2, 5},     // 640 x 200, 4167: 2 : 5 = 0.4 for 0.4167
        {3, 0, 3840, 2160, 640, 180, 4, 9},    // 640 x 200, 4500: 4 : 9 = 0.444 for 0.45
        {3, 1, 1920, 1080, 320, 15, 2, 3},     // 640 x 350, 7750
        {9, 2, 1920, 1080, 320, 60, 2, 2},     // 640 x 480, square
        {7, 0, 1920, 1080, 240, 18, 2, 3},     // 720 x 348, 7500: 2 : 3 = 0.667 for 0.75
        {6, 1, 1920, 1080, 448, 156, 1, 1},    // 1024 x 768
        {6, 1, 800, 600, -112, -84, 1, 1},     // larger than the output: cut off, not shrunk
        {1, 0, 7680, 4320, 1440, 360, 15, 18}, // 5 : 6 exactly, as large as fits
    };
    for (const auto& r : cases) {
        const platform::modeinfo& m = *platform::findmode(r.code, r.mode);
        SCOPED_TRACE(testing::Message() << m.name << " on " << r.outw << "x" << r.outh);
        const placement p = placeinteger(m, r.outw, r.outh);
        EXPECT_EQ(p.factorx, r.factorx);
        EXPECT_EQ(p.factory, r.factory);
        EXPECT_EQ(p.w, r.factorx * m.width);
        EXPECT_EQ(p.h, r.factory * m.height);
        EXPECT_EQ(p.x, r.x);
        EXPECT_EQ(p.y, r.y);
        EXPECT_FALSE(p.smooth);
        // The same through placeon, for a mode at its own size.
        const picture own{m.width, m.height, 1, false, false};
        const placement q = placeon(m, own, scaling::integer, r.outw, r.outh);
        EXPECT_EQ(q.x, p.x);
        EXPECT_EQ(q.factory, p.factory);
        EXPECT_EQ(placeon(m, own, scaling::fit, r.outw, r.outh).w, place(m, r.outw, r.outh).w);
    }
}

// Over many outputs: no pair of whole factors that fits comes closer to the shape.
TEST(IntegerPlacement, NoFittingPairIsCloser) {
    for (const platform::adapter& a : platform::adapters()) {
        for (const modeinfo& m : a.modes) {
            for (int32_t outw = m.width; outw <= 4000; outw += 173) {
                for (int32_t outh = m.height; outh <= 2500; outh += 131) {
                    const placement p = placeinteger(m, outw, outh);
                    ASSERT_LE(p.w, outw);
                    ASSERT_LE(p.h, outh);
                    const double best = std::abs(std::log(double(p.factorx) * m.yasp /
                                                          (double(p.factory) * m.xasp)));
                    for (int32_t fx = 1; fx * m.width <= outw; ++fx)
                        for (int32_t fy = 1; fy * m.height <= outh; ++fy)
                            ASSERT_GE(std::abs(std::log(double(fx) * m.yasp / (double(fy) * m.xasp))),
                                      best - 1e-12)
                                << m.name << " on " << outw << "x" << outh;
                }
            }
        }
    }
}

// A card at a size of its own: a native one goes on unscaled, its blocks centred; one of
// --size is fitted as a picture of square pixels.
TEST(SizedPlacement, NativeUnscaledSizedFitted) {
    platform::modeinfo m = *platform::findmode(9, 2);
    struct {
        int16_t fbw, fbh;
        picture pic;
        scaling how;
        int32_t outw, outh;
        placement want;
    } cases[] = {
        // 1920 x 1080 natively: the framebuffer itself, one to one, whatever --scale says.
        {1920, 1080, {1920, 1080, 1, true, true}, scaling::integer, 1920, 1080,
         {0, 0, 1920, 1080, 1, 1, false}},
        // 7681 x 4321 in 2 x 2 blocks: 7680 x 4320 of blocks, the odd column and row black.
        {3840, 2160, {7681, 4321, 2, true, true}, scaling::fit, 7681, 4321,
         {0, 0, 7680, 4320, 2, 2, false}},
        // While a native window is being made smaller: centred, cut off, never scaled.
        {1920, 1080, {1920, 1080, 1, true, true}, scaling::fit, 1600, 1000,
         {-160, -40, 1920, 1080, 1, 1, false}},
        // --size 1280x720 on 1920 x 1080: fitted, 1.5 times, filtered after a whole factor.
        {1280, 720, {1280, 720, 1, true, false}, scaling::fit, 1920, 1080,
         {0, 0, 1920, 1080, 1, 1, true}},
        // --size 960x540 on 1920 x 1080: exactly twice.
        {960, 540, {960, 540, 1, true, false}, scaling::integer, 1920, 1080,
         {0, 0, 1920, 1080, 2, 2, false}},
        // --size 7680x4320 on 3840 x 2160: its 2 x 2 blocks become the screen's pixels.
        {3840, 2160, {7680, 4320, 2, true, false}, scaling::fit, 3840, 2160,
         {0, 0, 3840, 2160, 1, 1, false}},
        // --size 1000x1000 on 1920 x 1080: 1080 x 1080 in the middle.
        {1000, 1000, {1000, 1000, 1, true, false}, scaling::fit, 1920, 1080,
         {420, 0, 1080, 1080, 1, 1, true}},
    };
    for (const auto& r : cases) {
        m.width = r.fbw;
        m.height = r.fbh;
        m.xasp = m.yasp = 10000;
        SCOPED_TRACE(testing::Message() << r.pic.width << "x" << r.pic.height << " on " << r.outw
                                        << "x" << r.outh);
        const placement p = placeon(m, r.pic, r.how, r.outw, r.outh);
        EXPECT_EQ(p.x, r.want.x);
        EXPECT_EQ(p.y, r.want.y);
        EXPECT_EQ(p.w, r.want.w);
        EXPECT_EQ(p.h, r.want.h);
        EXPECT_EQ(p.factorx, r.want.factorx);
        EXPECT_EQ(p.factory, r.want.factory);
        EXPECT_EQ(p.smooth, r.want.smooth);
    }
}

// The picture's rows: the framebuffer's pixels as blocks, centred, black around.
TEST(Picture, RowsAreBlocksCentredOnBlack) {
    uint8_t pixels[] = {1, 2, 3, 4, 5, 6};  // 3 x 2
    const platform::framebuffer fb{3, 2, pixels};
    const picture pic{11, 8, 3, true, false};  // blocks 9 x 6, one column left, one row above
    const char* want[8] = {
        "00000000000", "01112223330", "01112223330", "01112223330",
        "04445556660", "04445556660", "04445556660", "00000000000",
    };
    uint8_t row[11];
    for (int32_t y = 0; y < 8; ++y) {
        const uint8_t* got = platform::picturerow(pic, fb, y, row);
        std::string text;
        for (int x = 0; x < 11; ++x) text += static_cast<char>('0' + got[x]);
        EXPECT_EQ(text, want[y]) << "row " << y;
    }
    // At a mode's own size a row is the framebuffer's own.
    const picture own{3, 2, 1, false, false};
    EXPECT_EQ(platform::picturerow(own, fb, 1, row), pixels + 3);
}

}  // namespace
