#include "platform/blockpaint.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::blockpicture;
using platform::area;

constexpr uint32_t untouched = 0xDEADBEEFU;

// A 7 x 5 framebuffer whose every pixel has a colour number of its own, and colours that
// tell the numbers apart.
struct fixture {
    static constexpr int32_t w = 7;
    static constexpr int32_t h = 5;
    std::vector<uint8_t> pixels;
    platform::framebuffer fb;
    std::array<uint32_t, 256> colours{};
    fixture() : pixels(static_cast<size_t>(w * h)) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i + 1);
        fb = platform::framebuffer{w, h, pixels.data()};
        for (size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000U | static_cast<uint32_t>(i * 0x010203U);
    }
};

// Floor division, for the picture pixels left of or above the blocks.
int32_t floordiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

TEST(BlockPaint, EachPixelIsItsBlockCutToThePicture) {
    // The framebuffer's area, the picture's size, where the blocks start and their size,
    // and the area of the picture painted, worked out by hand.
    struct {
        const char* what;
        area from;
        int32_t width, height, left, top, fx, fy;
        area painted;
    } cases[] = {
        {"one to one", {0, 0, 7, 5}, 7, 5, 0, 0, 1, 1, {0, 0, 7, 5}},
        {"3 x 2 blocks centred on black", {0, 0, 7, 5}, 25, 12, 2, 1, 3, 2, {2, 1, 23, 11}},
        {"a changed area only", {2, 1, 5, 3}, 25, 12, 2, 1, 3, 2, {8, 3, 17, 7}},
        {"cut on the left and above, in mid-block", {0, 0, 7, 5}, 16, 12, -4, -3, 3, 4,
         {0, 0, 16, 12}},
        {"running past the right and the bottom", {0, 0, 7, 5}, 10, 6, 1, 2, 2, 2,
         {1, 2, 10, 6}},
        {"larger than the picture on every side", {0, 0, 7, 5}, 3, 2, -2, -1, 1, 1,
         {0, 0, 3, 2}},
        {"wholly outside", {0, 0, 2, 2}, 10, 10, 20, 0, 1, 1, {}},
        {"nothing to paint", {3, 3, 3, 4}, 10, 10, 0, 0, 1, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture f;
        std::vector<uint32_t> picture(static_cast<size_t>(c.width * c.height), untouched);
        const blockpicture to{picture.data(), c.width, c.height, c.left, c.top, c.fx, c.fy};
        EXPECT_EQ(paintblocks(f.fb, c.from, f.colours, to), c.painted);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const int32_t sx = floordiv(x - c.left, c.fx);
                const int32_t sy = floordiv(y - c.top, c.fy);
                const bool inside =
                    sx >= c.from.x0 && sx < c.from.x1 && sy >= c.from.y0 && sy < c.from.y1;
                const uint32_t want =
                    inside ? f.colours[f.pixels[static_cast<size_t>(sy * fixture::w + sx)]] : untouched;
                ASSERT_EQ(picture[static_cast<size_t>(y * c.width + x)], want)
                    << "at (" << x << ", " << y << ")";
            }
        }
    }
}

}  // namespace
