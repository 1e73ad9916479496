// The sizes the card can be drawn at: where its 16-bit arithmetic holds, the smallest
// size at which it is sound, the block factor above the limit, and the accepted range.
#include "platform/cardsize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "geometry/metrics.h"

namespace {

using platform::accepted;
using platform::blockfactor;
using platform::holds;
using platform::sizedcard;

// The metrics of a card of w x h square pixels, as the metrics step sets them from a kit
// that reports that size (the kit's side of it is tested in the sizes test).
void squaremetrics(int32_t w, int32_t h) {
    maxx = static_cast<int16_t>(w - 1);
    sizex = static_cast<int16_t>(w);
    midx = static_cast<int16_t>(w / 2);
    maxy = static_cast<int16_t>(h - 1);
    sizey = static_cast<int16_t>(h);
    halfy = static_cast<int16_t>((h - 1) / 2);
    midy = static_cast<int16_t>(h / 2);
    xasp = 10000;
    yasp = 10000;
    cardfit();
}

// What keeps the card at the current metrics from being sound; empty when it is.
std::vector<std::string> unsound() {
    std::vector<std::string> faults;
    if (cardw < 1 || cardh < 1) return {"a zero divisor"};
    for (int16_t j = 0; j < 22; ++j)
        if (unitxr(static_cast<int16_t>(j + 1), 1) < unitx(j, 1)) faults.push_back("an empty column");
    for (int16_t j = 0; j < 18; ++j)
        if (unityb(static_cast<int16_t>(j + 1), 1) < unity(j, 1)) faults.push_back("an empty row");
    const int cell = 2 * halfcharh;  // the character cell, square
    // The caption, seven letters at most: each cell between the grid lines of its unit
    // column of the top row, clear of the border.
    for (int16_t j = 0; j < 7; ++j) {
        const int x = unitx(static_cast<int16_t>(2 * j + 9), 2) - halfcharh;
        const int y = unity(1, 2) - halfcharh;
        if (x <= unitx(static_cast<int16_t>(4 + j), 1) ||
            x + charw > unitx(static_cast<int16_t>(5 + j), 1) || y <= 0 ||
            y + cell > unity(1, 1))
            faults.push_back("caption letter " + std::to_string(j));
    }
    // The clock: the digits within the field's rows, the three fields apart and inside
    // the clock window.
    const int top = unity(3, 1) + 1;
    const int bottom = unityb(4, 1) - 1;
    const int texty = static_cast<int16_t>(top + bottom + 1) / 2 - halfcharh;
    if (texty < top || texty + cell - 1 > bottom) faults.push_back("the clock's height");
    if (midx - charw < unitx(6, 1) || midx + charw >= unitx(13, 1) - charw ||
        unitx(13, 1) + charw >= unitx(15, 1) - charw || unitx(15, 1) + charw > unitxr(16, 1))
        faults.push_back("the clock's width");
    // The grating labels within their band.
    const int t = unity(11, 1);
    const int b = unityb(12, 1);
    const int labely = static_cast<int16_t>(t + b + 1) / 2 - halfcharh;
    if (labely < t || labely + cell - 1 > b) faults.push_back("the grating labels");
    return faults;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v) s += (s.empty() ? "" : ", ") + e;
    return s;
}

// Worked by hand from the card fit with square pixels: wide when 9W >= 11H, with
// cardh = H - 1 and cardw = (H - 1) * 11 / 9; tall otherwise, cardw = W - 1 and
// cardh = (W - 1) * 9 / 11. Limits: 8 * card + 11 (or + 9) <= 32767, so both at most
// 4094; 11 * (maxx - cardw) <= 32768 and 9 * (maxy - cardh) <= 32768.
TEST(CardSize, TheArithmeticHoldsUpToItsLimits) {
    struct {
        int32_t w, h;
        bool holds;
        const char* why;
    } cases[] = {
        {5120, 2880, true, "cardw 2879 * 11 / 9 = 3518, margins 5119 - 3518 = 1601"},
        {2880, 5120, true, "cardh 2879 * 9 / 11 = 2355, margins 5119 - 2355 = 2764"},
        {3840, 2160, true, "cardw 2638"},
        {7680, 4320, false, "cardh 4319: 8 * 4319 + 9 = 34561"},
        {4096, 3351, true, "cardw 3350 * 11 / 9 = 4094: 32763"},
        {4096, 3352, false, "cardw 3351 * 11 / 9 = 4095: 32771"},
        {4095, 6990, true, "tall, cardw 4094, cardh 3349, 6989 - 3349 = 3640: 32760"},
        {4095, 6991, false, "6990 - 3349 = 3641: 9 * 3641 = 32769"},
        {4096, 5000, false, "tall, cardw 4095: 32771"},
        {5422, 2000, true, "cardw 1999 * 11 / 9 = 2443, 5421 - 2443 = 2978: 32758"},
        {5423, 2000, false, "5422 - 2443 = 2979: 11 * 2979 = 32769"},
        {16384, 200, false, "cardw 243, 16383 - 243 = 16140"},
        {1, 1, false, "cardw 0: the grid divides by it"},
    };
    for (const auto& c : cases) EXPECT_EQ(holds(c.w, c.h), c.holds) << c.w << "x" << c.h << ": " << c.why;
}

TEST(CardSize, AboveTheLimitTheSmallestWholeFactorThatHolds) {
    struct {
        int32_t w, h, k;
    } cases[] = {
        {1920, 1080, 1},  {3840, 2160, 1}, {5120, 2880, 1},  {2880, 5120, 1},
        {7680, 4320, 2},  // 3840 x 2160
        {4096, 3352, 2},  // 2048 x 1676
        {15360, 8640, 3}, // 7680 x 4320 and 5120 x 2880
        {16384, 16384, 5},  // 4096 x 4096 has cardw 4095; 3276 x 3276 holds
        {16210, 1080, 6}, // wide margins: 2701 x 180 at last (wider than --size takes)
        {4320, 7680, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(blockfactor(c.w, c.h), c.k) << c.w << "x" << c.h;
}

// The smallest sound size is 218 x 180: from there up every text fits, and one pixel
// less either way fails at some sizes. The caption gives way first (its letters, one
// unit apart, need about ten pixels a unit), then the clock, then the grating labels.
TEST(CardSize, SoundFrom218By180) {
    for (int32_t w = 218; w <= 480; ++w) {
        for (int32_t h = 180; h <= 420; ++h) {
            squaremetrics(w, h);
            ASSERT_EQ(joined(unsound()), "") << w << "x" << h;
            ASSERT_TRUE(platform::sound(w, h));
        }
    }
    struct {
        int32_t w, h;
        const char* fault;
    } below[] = {
        {217, 180, "caption letter 4"},    // tall: a unit of 216 / 22 = 9.8 pixels
        {219, 179, "caption letter 3"},    // wide: cardw 178 * 11 / 9 = 217
        {2999, 179, "caption letter 3"},
        {218, 167, "the clock's height"},  // unit row 3 of 166 / 18 = 9.2 rows
        {207, 180, "the clock's height"},
        {218, 153, "the clock's width"},
        {218, 128, "the grating labels"},
    };
    for (const auto& c : below) {
        squaremetrics(c.w, c.h);
        const std::vector<std::string> faults = unsound();
        EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
            << c.w << "x" << c.h << ": " << joined(faults);
        EXPECT_FALSE(platform::sound(c.w, c.h));
    }
}

// The range that --size accepts: each side 218 (180) to 16384, neither more than 8
// times the other. Over it, on a grid, along its edges and at the largest block factors,
// the card at its block factor holds and is sound, its texts included.
TEST(CardSize, EveryAcceptedSizeHasASoundCard) {
    const auto check = [](int32_t w, int32_t h) {
        ASSERT_TRUE(accepted(w, h)) << w << "x" << h;
        const int32_t k = blockfactor(w, h);
        ASSERT_GE(k, 1) << w << "x" << h;
        ASSERT_TRUE(holds(w / k, h / k));
        ASSERT_TRUE(platform::sound(w / k, h / k)) << w << "x" << h << " at " << k;
        squaremetrics(w / k, h / k);
        ASSERT_EQ(joined(unsound()), "") << w << "x" << h << " at " << k;
    };
    for (int32_t w = 218; w <= 16384; w += 61)
        for (int32_t h = 180; h <= 16384; h += 53)
            if (accepted(w, h)) check(w, h);
    for (int32_t s = 180; s <= 2048; ++s) {  // along the 8:1 edges and the smallest sides
        if (s >= 218) check(s, std::min(8 * s, 16384));
        check(std::min(8 * s, 16384), s);
        check(218, std::min(s, 1744));
        check(std::clamp(s, 218, 1440), 180);
    }
    for (const auto& [w, h] : {std::pair{16384, 16384}, {2028, 16224}, {16384, 2048},
                               {2048, 16384}, {7680, 4320}, {15360, 8640}})
        check(w, h);
}

TEST(CardSize, TheRangeAndItsEdges) {
    struct {
        int32_t w, h;
        bool ok;
    } cases[] = {
        {218, 180, true},    {217, 180, false},   {218, 179, false},  {16384, 16384, true},
        {16385, 16384, false}, {16384, 2048, true}, {16384, 2047, false}, {1440, 180, true},
        {1441, 180, false},  {218, 1744, true},   {218, 1745, false}, {0, 0, false},
        {-640, 480, false},  {1920, 1080, true},
    };
    for (const auto& c : cases) EXPECT_EQ(accepted(c.w, c.h), c.ok) << c.w << "x" << c.h;
}

// --native takes what the output gives, kept within the range: the largest accepted size
// within it, or the smallest sound size where the output is smaller.
TEST(CardSize, ForAnOutput) {
    struct {
        int32_t outw, outh;
        sizedcard want;
    } cases[] = {
        {1920, 1080, {1920, 1080, 1}}, {7680, 4320, {7680, 4320, 2}},
        {100, 50, {218, 180, 1}},      {5000, 300, {2400, 300, 1}},
        {300, 5000, {300, 2400, 1}},   {20000, 20000, {16384, 16384, 5}},
        {200, 1000, {218, 1000, 1}},
    };
    for (const auto& c : cases) {
        const sizedcard got = platform::cardforoutput(c.outw, c.outh);
        EXPECT_EQ(got.width, c.want.width) << c.outw << "x" << c.outh;
        EXPECT_EQ(got.height, c.want.height) << c.outw << "x" << c.outh;
        EXPECT_EQ(got.block, c.want.block) << c.outw << "x" << c.outh;
    }
}

}  // namespace
