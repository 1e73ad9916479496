#include "platform/wholefactors.h"

#include <gtest/gtest.h>

#include "platform/drivers.h"

namespace {

using platform::modeinfo;
using platform::placement;
using platform::wholefactors;

// Worked by hand. A pair fx x fy shows a pixel fx / fy as wide as tall; its distance from
// the mode's xasp / 10000 is the larger of fx * 10000 and fy * xasp over the smaller.
// 640 x 350 at 7750 in 1440 x 1080 (fx <= 2, fy <= 3): 1 x 1 and 2 x 2 are 1.290 off,
// 1 x 2 1.550, 2 x 3 1.1625: 2 x 3, 1280 x 1050 at (80, 15). In 3840 x 2160 (both up to
// 6): 3 x 4 is 31000 / 30000 = 1.0333, 4 x 5 is 40000 / 38750 = 1.0323, 5 x 6 1.0753:
// 4 x 5, 2560 x 1750 at (640, 205). 640 x 200 at 4500 in 1920 x 1080: 1 x 2 and 2 x 4
// are 1.111 off, 2 x 5 1.125: the larger of the first two, 2 x 4.
struct row {
    int16_t width, height, xasp;
    int32_t outw, outh;
    int32_t x, y, factorx, factory;
};

constexpr row rows[] = {
    {640, 480, 10000, 640, 480, 0, 0, 1, 1},
    {640, 480, 10000, 1279, 959, 319, 239, 1, 1},
    {640, 480, 10000, 1920, 1080, 320, 60, 2, 2},   // square: the largest k x k
    {320, 200, 8333, 700, 450, 30, 25, 2, 2},       // 2 x 2 and 1 x 1 tie: the larger
    {640, 350, 7750, 1440, 1080, 80, 15, 2, 3},
    {640, 350, 7750, 3840, 2160, 640, 205, 4, 5},
    {640, 200, 4500, 1920, 1080, 320, 140, 2, 4},
    {720, 348, 7500, 1920, 1080, 240, 18, 2, 3},
    {1024, 768, 10000, 800, 600, -112, -84, 1, 1},  // larger than the output: it overhangs
};

TEST(WholeFactors, PlacesEachRowAsWorkedOut) {
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " at " << r.xasp
                                        << " in " << r.outw << "x" << r.outh);
        const modeinfo m{"test", 0, r.width, r.height, 16, r.xasp, 10000,
                         platform::reduction::lowfourbits, nullptr};
        const placement p = wholefactors(m, r.outw, r.outh);
        EXPECT_EQ(p.factorx, r.factorx);
        EXPECT_EQ(p.factory, r.factory);
        EXPECT_EQ(p.x, r.x);
        EXPECT_EQ(p.y, r.y);
        EXPECT_EQ(p.w, r.factorx * r.width);
        EXPECT_EQ(p.h, r.factory * r.height);
        EXPECT_FALSE(p.smooth);
    }
}

}  // namespace
