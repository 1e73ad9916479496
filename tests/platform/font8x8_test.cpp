// Checks on the built-in font's shapes: things a slip in one hex byte would break and a
// look at the card might not catch.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "platform/raster.h"

namespace {

constexpr int first = 32;
constexpr int count = 95;

const uint8_t* glyph(int code) { return platform::font8x8[code - first]; }

std::string label(int code) {
    return "'" + std::string(1, static_cast<char>(code)) + "' (" + std::to_string(code) + ")";
}

int ink(const uint8_t* g) {
    int n = 0;
    for (int r = 0; r < 8; ++r) n += std::popcount(static_cast<unsigned>(g[r]));
    return n;
}

// Every column the glyph touches in any row.
uint8_t columns(const uint8_t* g) {
    unsigned all = 0;
    for (int r = 0; r < 8; ++r) all |= g[r];
    return static_cast<uint8_t>(all);
}

bool iscapitalordigit(int code) {
    return (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
}

TEST(Font8x8, OnlySpaceIsBlank) {
    EXPECT_EQ(ink(glyph(' ')), 0);
    for (int code = first + 1; code < first + count; ++code) {
        EXPECT_GT(ink(glyph(code)), 0) << label(code);
    }
}

TEST(Font8x8, NoTwoGlyphsAreAlike) {
    for (int a = first; a < first + count; ++a) {
        for (int b = a + 1; b < first + count; ++b) {
            EXPECT_FALSE(std::equal(glyph(a), glyph(a) + 8, glyph(b)))
                << label(a) << " and " << label(b);
        }
    }
}

// Text is drawn in cells placed edge to edge, so a set rightmost column would join
// each glyph to the next.
TEST(Font8x8, RightmostColumnStaysClear) {
    for (int code = first; code < first + count; ++code) {
        EXPECT_EQ(columns(glyph(code)) & 0x01U, 0U) << label(code);
    }
}

// Capitals and digits fill rows 0 to 6 and leave row 7 to descenders, so a line of
// them has a common top and baseline.
TEST(Font8x8, CapitalsAndDigitsStandOnOneBaseline) {
    for (int code = first; code < first + count; ++code) {
        if (!iscapitalordigit(code)) continue;
        const uint8_t* g = glyph(code);
        EXPECT_NE(g[0], 0) << label(code) << " is shorter than a capital";
        EXPECT_NE(g[6], 0) << label(code) << " does not reach the baseline";
        EXPECT_EQ(g[7], 0) << label(code) << " drops below the baseline";
    }
}

// The clock redraws one digit over another in place, so all ten cover the same columns.
TEST(Font8x8, DigitsShareOneWidth) {
    const uint8_t zero = columns(glyph('0'));
    for (int code = '1'; code <= '9'; ++code) {
        const uint8_t digit = columns(glyph(code));
        EXPECT_EQ(std::countl_zero(digit), std::countl_zero(zero)) << label(code) << " left edge";
        EXPECT_EQ(std::countr_zero(digit), std::countr_zero(zero)) << label(code) << " right edge";
    }
}

// Characters that readers confuse must differ by more than a stray pixel or two.
TEST(Font8x8, LookAlikesDifferClearly) {
    struct pair {
        char a;
        char b;
    };
    constexpr pair lookalikes[] = {
        {'0', 'O'}, {'0', 'D'}, {'0', '8'}, {'1', 'l'}, {'1', 'I'}, {'1', '|'}, {'1', '7'},
        {'I', 'l'}, {'I', '|'}, {'l', '|'}, {'!', '|'}, {'5', 'S'}, {'2', 'Z'}, {'8', 'B'},
        {'6', 'G'}, {'6', 'b'}, {'9', 'g'}, {'9', 'q'}, {'O', 'Q'}, {'o', 'c'}, {'u', 'v'},
    };
    constexpr int minimum = 4;
    for (const pair& p : lookalikes) {
        int differ = 0;
        for (int r = 0; r < 8; ++r) {
            differ += std::popcount(static_cast<unsigned>(glyph(p.a)[r] ^ glyph(p.b)[r]));
        }
        EXPECT_GE(differ, minimum) << label(p.a) << " and " << label(p.b);
    }
}

}  // namespace
