// The output pixels from the framebuffer at every kind of placement, and which of them a
// change of the framebuffer reaches.
#include "platform/scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/compose.h"
#include "platform/drivers.h"
#include "platform/placement.h"

namespace {

using platform::area;
using platform::placement;
using platform::scaleaxis;
using platform::scaler;
using platform::tap;

// One output pixel's colour channels as 0xAARRGGBB, for the mix tests.
TEST(Mix, WeighsEachChannelApartAndRoundsToNearest) {
    EXPECT_EQ(platform::mix(0x12345678U, 0x9ABCDEF0U, 0), 0x12345678U);
    EXPECT_EQ(platform::mix(0x12345678U, 0x9ABCDEF0U, 256), 0x9ABCDEF0U);
    EXPECT_EQ(platform::mix(0x00000000U, 0xFFFFFFFFU, 128), 0x80808080U);
    EXPECT_EQ(platform::mix(0xFF00FF00U, 0x00FF00FFU, 64), 0xBF40BF40U);
    EXPECT_EQ(platform::mix(0x00000000U, 0x000000FFU, 1), 0x00000001U);  // never lost
}

// Worked by hand: the centre of output pixel o lies at (o + 1/2) M / n - 1/2 magnified
// pixels, M the magnified length and n the output's; the weight is the fraction in
// 1/256, and magnified pixel i is source pixel i / factor.
TEST(ScaleAxis, TheFilteredFitReadsTheTwoMagnifiedPixelsAroundEachCentre) {
    struct row {
        const char* what;
        int32_t source, factor, length;
        std::vector<tap> want;
    };
    const row rows[] = {
        {"4 pixels to 6",
         4, 1, 6,
         {{0, 0, 0}, {0, 1, 128}, {1, 2, 43}, {1, 2, 213}, {2, 3, 128}, {3, 3, 0}}},
        {"3 pixels doubled, then 6 to 7",
         3, 2, 7,
         {{0, 0, 0}, {0, 0, 0}, {0, 1, 165}, {1, 1, 0}, {1, 2, 91}, {2, 2, 0}, {2, 2, 0}}},
        {"an exact length is read pixel for pixel", 3, 1, 3, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scaleaxis axis;
        axis.setup(r.source, 0, r.length, r.factor, true);
        ASSERT_EQ(axis.length(), r.length);
        std::vector<tap> got;
        for (int32_t i = 0; i < r.length; ++i) got.push_back(axis.at(i));
        EXPECT_EQ(got, r.want);
    }
}

// The mapping from a changed source area to the output area it reaches, for each kind
// of placement, with the output areas worked out by hand.
TEST(Scaler, AChangedAreaReachesTheseOutputPixels) {
    struct row {
        const char* what;
        placement p;
        int32_t srcw, srch, outw, outh;
        area changed, want;
    };
    const row rows[] = {
        {"native: one pixel per pixel", {0, 0, 640, 480, 1, 1, false}, 640, 480, 640, 480,
         {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"native, centred with a border", {3, 1, 100, 60, 1, 1, false}, 100, 60, 106, 62,
         {0, 0, 1, 1}, {3, 1, 4, 2}},
        {"blocks of 3 x 3, centred", {5, 2, 300, 180, 3, 3, false}, 100, 60, 310, 184,
         {1, 2, 3, 4}, {8, 8, 14, 14}},
        {"integer scale 3 x 2, first pixel", {160, 12, 960, 400, 3, 2, false}, 320, 200, 1280,
         424, {0, 0, 1, 1}, {160, 12, 163, 14}},
        {"integer scale 3 x 2, last pixel", {160, 12, 960, 400, 3, 2, false}, 320, 200, 1280,
         424, {319, 199, 320, 200}, {1117, 410, 1120, 412}},
        {"fit 4 to 6 across, 1 pixel reaches three", {0, 0, 6, 1, 1, 1, true}, 4, 1, 6, 1,
         {1, 0, 2, 1}, {1, 0, 4, 1}},
        {"fit 4 to 6 across, the first pixel", {0, 0, 6, 1, 1, 1, true}, 4, 1, 6, 1,
         {0, 0, 1, 1}, {0, 0, 2, 1}},
        {"fit 3 doubled to 7, the middle pixel", {2, 0, 7, 1, 2, 1, true}, 3, 1, 11, 1,
         {1, 0, 2, 1}, {4, 0, 7, 1}},
        {"the whole picture reaches the whole placement", {160, 12, 960, 400, 3, 2, false},
         320, 200, 1280, 424, {0, 0, 320, 200}, {160, 12, 1120, 412}},
        {"clipped to the framebuffer first", {0, 0, 640, 480, 1, 1, false}, 640, 480, 640, 480,
         {-50, 470, 5, 900}, {0, 470, 5, 480}},
        {"nothing changed, nothing reached", {0, 0, 640, 480, 1, 1, false}, 640, 480, 640, 480,
         {5, 5, 5, 9}, {}},
        {"no room on the output", {0, 0, 0, 0, 1, 1, false}, 640, 480, 0, 0, {0, 0, 9, 9}, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scaler s;
        s.setup(r.p, r.srcw, r.srch, r.outw, r.outh);
        EXPECT_EQ(s.outputof(r.changed), r.want);
    }
}

// A framebuffer with its pixels, and an output to compose it into.
struct picture {
    int32_t w, h;
    std::vector<uint8_t> pixels;
    platform::framebuffer fb() { return {w, h, pixels.data()}; }
};

struct output {
    int32_t w, h;
    std::vector<uint32_t> pixels;
    output(int32_t width, int32_t height)
        : w(width), h(height), pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 7) {}
    uint32_t at(int32_t x, int32_t y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }
};

void composeall(scaler& s, picture& pic, const platform::palette32& pal, output& out) {
    s.compose(pic.fb(), pal, 0xFF000000U, area{0, 0, out.w, out.h}, out.pixels.data(),
              static_cast<ptrdiff_t>(out.w) * 4);
}

// The placements of real modes on real outputs, one of each kind.
struct scaling {
    const char* what;
    placement p;
    int32_t srcw, srch, outw, outh;
};

std::vector<scaling> scalings() {
    std::vector<scaling> all = {
        {"native", {0, 0, 320, 200, 1, 1, false}, 320, 200, 320, 200},
        {"blocks of 3 x 3 centred", {4, 3, 270, 150, 3, 3, false}, 90, 50, 279, 157},
        {"integer scale 2 x 3", {20, 4, 640, 600, 2, 3, false}, 320, 200, 680, 608},
    };
    // The filtered fit as place() makes it: factor 1 (IBM8514HI in 1280 x 1024), whole
    // factors first (CGA's 320 x 200 in 1024 x 768, VGA's 640 x 480 in 1366 x 768), and
    // pixels of another shape (EGAHI's 640 x 350 in 800 x 600).
    const struct {
        int16_t code, mode;
        int32_t outw, outh;
    } fits[] = {{6, 0, 1280, 1024}, {1, 0, 1024, 768}, {9, 2, 1366, 768}, {3, 1, 800, 600}};
    for (const auto& f : fits) {
        const platform::modeinfo& m = *platform::findmode(f.code, f.mode);
        all.push_back({m.name, platform::place(m, f.outw, f.outh), m.width, m.height, f.outw,
                       f.outh});
    }
    return all;
}

// The bounding box of the output pixels where two outputs differ.
area differing(const output& a, const output& b) {
    area box{a.w, a.h, 0, 0};
    for (int32_t y = 0; y < a.h; ++y)
        for (int32_t x = 0; x < a.w; ++x)
            if (a.at(x, y) != b.at(x, y)) box = {std::min(box.x0, x), std::min(box.y0, y),
                                                 std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
    return box.empty() ? area{} : box;
}

// A black picture with one white area: the output pixels that change are exactly those
// that read the area (any weight of white shows), so the mapping must be their bounding
// box, no smaller (a pixel left stale) and no larger (pixels sent for nothing).
TEST(Scaler, TheMappingIsExactlyTheOutputPixelsAChangeTouches) {
    platform::palette32 pal{};
    pal.fill(0xFF000000U);
    pal[1] = 0xFFFFFFFFU;
    for (const scaling& c : scalings()) {
        SCOPED_TRACE(c.what);
        scaler s;
        s.setup(c.p, c.srcw, c.srch, c.outw, c.outh);
        picture pic{c.srcw, c.srch, std::vector<uint8_t>(static_cast<size_t>(c.srcw * c.srch), 0)};
        output black(c.outw, c.outh);
        composeall(s, pic, pal, black);
        const area changes[] = {
            {0, 0, 1, 1},
            {c.srcw - 1, c.srch - 1, c.srcw, c.srch},
            {c.srcw / 2, c.srch / 3, c.srcw / 2 + 1, c.srch / 3 + 1},
            {c.srcw / 3, 0, c.srcw / 3 + 7, c.srch},      // a column band
            {5, c.srch / 2, c.srcw - 5, c.srch / 2 + 2},  // two rows
        };
        for (const area& a : changes) {
            SCOPED_TRACE(testing::Message() << a.x0 << "," << a.y0 << " - " << a.x1 << "," << a.y1);
            for (int32_t y = a.y0; y < a.y1; ++y)
                for (int32_t x = a.x0; x < a.x1; ++x)
                    pic.pixels[static_cast<size_t>(y * c.srcw + x)] = 1;
            output lit(c.outw, c.outh);
            composeall(s, pic, pal, lit);
            EXPECT_EQ(s.outputof(a), differing(black, lit));
            for (int32_t y = a.y0; y < a.y1; ++y)
                for (int32_t x = a.x0; x < a.x1; ++x)
                    pic.pixels[static_cast<size_t>(y * c.srcw + x)] = 0;
        }
    }
}

// What the screen layer does: compose the whole output once, then after each change only
// what the change reaches. The output must stay what composing it whole would give.
TEST(Scaler, ComposingWhatChangesKeepsTheOutputThatComposingItWholeGives) {
    std::mt19937 random(14);
    platform::palette32 pal{};
    for (uint32_t& c : pal) c = static_cast<uint32_t>(random());
    for (const scaling& c : scalings()) {
        SCOPED_TRACE(c.what);
        scaler s;
        s.setup(c.p, c.srcw, c.srch, c.outw, c.outh);
        picture pic{c.srcw, c.srch, std::vector<uint8_t>(static_cast<size_t>(c.srcw * c.srch))};
        for (uint8_t& v : pic.pixels) v = static_cast<uint8_t>(random());
        output shown(c.outw, c.outh);
        composeall(s, pic, pal, shown);
        for (int step = 0; step < 12; ++step) {
            const auto x0 = static_cast<int32_t>(random() % static_cast<uint32_t>(c.srcw));
            const auto y0 = static_cast<int32_t>(random() % static_cast<uint32_t>(c.srch));
            const area a{x0, y0, std::min(c.srcw, x0 + 1 + static_cast<int32_t>(random() % 40)),
                         std::min(c.srch, y0 + 1 + static_cast<int32_t>(random() % 20))};
            for (int32_t y = a.y0; y < a.y1; ++y)
                for (int32_t x = a.x0; x < a.x1; ++x)
                    pic.pixels[static_cast<size_t>(y * c.srcw + x)] = static_cast<uint8_t>(random());
            s.compose(pic.fb(), pal, 0xFF000000U, s.outputof(a), shown.pixels.data(),
                      static_cast<ptrdiff_t>(c.outw) * 4);
        }
        output whole(c.outw, c.outh);
        composeall(s, pic, pal, whole);
        EXPECT_EQ(differing(shown, whole), area{});
    }
}

TEST(Scaler, WholeFactorsRepeatEachPixelWithBlackAroundAndTheFitKeepsItsEdges) {
    for (const scaling& c : scalings()) {
        SCOPED_TRACE(c.what);
        scaler s;
        s.setup(c.p, c.srcw, c.srch, c.outw, c.outh);
        picture pic{c.srcw, c.srch, std::vector<uint8_t>(static_cast<size_t>(c.srcw * c.srch))};
        for (size_t i = 0; i < pic.pixels.size(); ++i) pic.pixels[i] = static_cast<uint8_t>(i % 251 + 1);
        platform::palette32 pal{};
        for (size_t i = 0; i < pal.size(); ++i) pal[i] = 0xFF000000U | static_cast<uint32_t>(i * 0x010203U);
        output out(c.outw, c.outh);
        composeall(s, pic, pal, out);
        const placement& p = c.p;
        for (int32_t y = 0; y < c.outh; ++y)
            for (int32_t x = 0; x < c.outw; ++x) {
                const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
                if (!inside) {
                    ASSERT_EQ(out.at(x, y), 0xFF000000U) << x << "," << y;
                } else if (!p.smooth) {
                    const auto sx = static_cast<size_t>((x - p.x) / p.factorx);
                    const auto sy = static_cast<size_t>((y - p.y) / p.factory);
                    ASSERT_EQ(out.at(x, y), pal[pic.pixels[sy * static_cast<size_t>(c.srcw) + sx]])
                        << x << "," << y;
                }
            }
        // The filter holds the edge pixels: the placement's corners are the picture's.
        const auto corner = [&](int32_t sx, int32_t sy) {
            return pal[pic.pixels[static_cast<size_t>(sy * c.srcw + sx)]];
        };
        EXPECT_EQ(out.at(p.x, p.y), corner(0, 0));
        EXPECT_EQ(out.at(p.x + p.w - 1, p.y + p.h - 1), corner(c.srcw - 1, c.srch - 1));
    }
}

constexpr uint32_t untouched = 0xDEADBEEFU;

// A 7 x 5 framebuffer whose every pixel has a colour number of its own, and colours that
// tell the numbers apart.
struct blockfixture {
    static constexpr int32_t w = 7;
    static constexpr int32_t h = 5;
    std::vector<uint8_t> pixels;
    platform::framebuffer fb;
    platform::palette32 colours{};
    blockfixture() : pixels(static_cast<size_t>(w * h)) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i + 1);
        fb = platform::framebuffer{w, h, pixels.data()};
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = 0xFF000000U | static_cast<uint32_t>(i * 0x010203U);
    }
};

// Floor division, for the picture pixels left of or above the blocks.
int32_t floordiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Whole blocks with no filter (the page's picture): each framebuffer pixel of a changed
// area becomes its block, cut where the blocks overhang the output, and the area given
// is exactly what was painted.
TEST(Scaler, EachPixelOfAnAreaIsItsBlockCutToTheOutput) {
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
        blockfixture f;
        std::vector<uint32_t> picture(static_cast<size_t>(c.width * c.height), untouched);
        scaler s;
        s.setup(placement{c.left, c.top, blockfixture::w * c.fx, blockfixture::h * c.fy, c.fx, c.fy,
                          false},
                blockfixture::w, blockfixture::h, c.width, c.height);
        const area painted = s.outputof(c.from);
        EXPECT_EQ(painted, c.painted);
        s.compose(f.fb, f.colours, 0, painted, picture.data(),
                  static_cast<ptrdiff_t>(c.width) * static_cast<ptrdiff_t>(sizeof(uint32_t)));
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const int32_t sx = floordiv(x - c.left, c.fx);
                const int32_t sy = floordiv(y - c.top, c.fy);
                const bool inside =
                    sx >= c.from.x0 && sx < c.from.x1 && sy >= c.from.y0 && sy < c.from.y1;
                const size_t at = static_cast<size_t>(sy * blockfixture::w + sx);
                const uint32_t want = inside ? f.colours[f.pixels[at]] : untouched;
                ASSERT_EQ(picture[static_cast<size_t>(y * c.width + x)], want)
                    << "at (" << x << ", " << y << ")";
            }
        }
    }
}

}  // namespace
