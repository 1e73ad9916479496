#include "platform/placement.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
