// The size a new window opens at.
#include "platform/windowsize.h"

#include <gtest/gtest.h>

#include "platform/drivers.h"

namespace {

using platform::findmode;
using platform::windowsize;

// Worked by hand, e.g. HGCHI, 720 x 348 at xasp 7500: 720 x 0.75 / 348 is the shape, so
// k = 2 gives 1440 x 928 exactly; CGAHI, 640 x 200 at 4167: 640 x 200 / (200 x 0.4167)
// = 479.96, 480 rows, where cutting the fraction off would give 479.
TEST(WindowSize, TheLargestWholeMultipleOfTheWidthThatFitsAtTheModesShape) {
    struct row {
        int16_t code, mode;
        int32_t maxw, maxh, w, h;
    };
    constexpr row rows[] = {
        {9, 2, 1152, 921, 640, 480},     // VGAHI in 90 % of 1280 x 1024
        {9, 2, 1728, 972, 1280, 960},    // ... of 1920 x 1080
        {9, 2, 3456, 1944, 2560, 1920},  // ... of 3840 x 2160: 5 x 640 is too high
        {9, 2, 1280, 960, 1280, 960},    // an exact fit fits
        {9, 2, 1279, 960, 640, 480},
        {9, 2, 1280, 959, 640, 480},
        {9, 2, 9000, 9000, 5120, 3840},  // never more than 8 times
        {1, 0, 1728, 972, 1280, 960},    // CGAC0: 320 x 200 at 4:3
        {7, 0, 1728, 972, 1440, 928},    // HGCHI
        {1, 4, 700, 500, 640, 480},      // CGAHI, rounded to the nearest row
    };
    for (const row& r : rows) {
        const platform::modeinfo* m = findmode(r.code, r.mode);
        ASSERT_NE(m, nullptr);
        SCOPED_TRACE(testing::Message() << m->name << " in " << r.maxw << " x " << r.maxh);
        const platform::windowshape s = windowsize(*m, r.maxw, r.maxh);
        EXPECT_EQ(s.w, r.w);
        EXPECT_EQ(s.h, r.h);
    }
}

TEST(WindowSize, TooSmallForTheModeFitsTheShapeAndNeverLessThanOnePixel) {
    struct row {
        int32_t maxw, maxh, w, h;
    };
    constexpr row rows[] = {
        {600, 400, 533, 400},  // 4:3 in 600 x 400
        {639, 900, 639, 479},  // 639 x 0.75 = 479.25
        {0, 0, 1, 1},
        {-5, 300, 1, 1},
    };
    const platform::modeinfo& vga = *findmode(9, 2);
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.maxw << " x " << r.maxh);
        const platform::windowshape s = windowsize(vga, r.maxw, r.maxh);
        EXPECT_EQ(s.w, r.w);
        EXPECT_EQ(s.h, r.h);
    }
}

}  // namespace
