#include "platform/raster.h"
#include "platform/rectbatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::fillspec;
using platform::framebuffer;

// A small framebuffer, deliberately not square and not a multiple of 8 wide, inside a
// guard band, so that a write one byte outside the picture shows up as a changed guard.
class guarded {
public:
    guarded(int32_t w, int32_t h, uint8_t fill = 0)
        : store_(guard * 2 + static_cast<size_t>(w * h), sentinel) {
        std::memset(store_.data() + guard, fill, static_cast<size_t>(w * h));
        fb = framebuffer{w, h, store_.data() + guard};
    }
    bool guardsintact() const {
        for (size_t i = 0; i < guard; ++i)
            if (store_[i] != sentinel || store_[store_.size() - 1 - i] != sentinel) return false;
        return true;
    }
    uint8_t at(int x, int y) const { return fb.pixels[y * fb.width + x]; }
    int count(uint8_t c) const {
        int n = 0;
        for (int i = 0; i < fb.width * fb.height; ++i) n += fb.pixels[i] == c;
        return n;
    }
    // The picture as text rows, '.' for 0 and the colour's digit otherwise.
    std::string rows() const {
        std::string s;
        for (int y = 0; y < fb.height; ++y) {
            for (int x = 0; x < fb.width; ++x) {
                const uint8_t c = at(x, y);
                s += c == 0 ? '.' : static_cast<char>(c < 10 ? '0' + c : 'a' + c - 10);
            }
            s += '\n';
        }
        return s;
    }

    framebuffer fb;

private:
    static constexpr size_t guard = 64;
    static constexpr uint8_t sentinel = 0xA5;
    std::vector<uint8_t> store_;
};

fillspec solidfill(uint8_t colour) { return fillspec{.colour = colour}; }

TEST(FillRect, CornersInEitherOrderFillTheSameArea) {
    const int corners[4][4] = {{2, 1, 5, 3}, {5, 3, 2, 1}, {5, 1, 2, 3}, {2, 3, 5, 1}};
    for (const auto& c : corners) {
        guarded g(9, 5);
        platform::fillrect(g.fb, c[0], c[1], c[2], c[3], solidfill(7));
        EXPECT_EQ(g.rows(),
                  ".........\n"
                  "..7777...\n"
                  "..7777...\n"
                  "..7777...\n"
                  ".........\n")
            << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
    }
}

TEST(FillRect, ClipsToTheScreen) {
    guarded g(9, 5);
    platform::fillrect(g.fb, -3, 3, 4, 40, solidfill(1));
    platform::fillrect(g.fb, 7, -2, 100, 0, solidfill(2));
    platform::fillrect(g.fb, 9, 0, 20, 4, solidfill(3));  // wholly right of the screen
    EXPECT_EQ(g.rows(),
              ".......22\n"
              ".........\n"
              ".........\n"
              "11111....\n"
              "11111....\n");
    EXPECT_TRUE(g.guardsintact());
}

TEST(FillRect, PatternIsAnchoredToTheScreen) {
    guarded g(11, 3);
    fillspec f{.rows = {0x80, 0x81, 0xFF, 0, 0, 0, 0, 0}, .colour = 4, .background = 0};
    platform::fillrect(g.fb, 3, 0, 10, 2, f);
    // Column 8 is bit 7 again, whatever the bar's own left edge.
    EXPECT_EQ(g.rows(),
              "........4..\n"
              ".......44..\n"
              "...44444444\n");
}

TEST(DrawLine, IncludesBothEndsAndMatchesItsReverse) {
    const int segments[][4] = {{0, 0, 8, 3}, {1, 4, 7, 0}, {3, 0, 5, 4}, {8, 4, 0, 4}, {2, 0, 2, 4}};
    for (const auto& s : segments) {
        guarded a(9, 5), b(9, 5);
        platform::drawline(a.fb, s[0], s[1], s[2], s[3], 1);
        platform::drawline(b.fb, s[2], s[3], s[0], s[1], 1);
        EXPECT_EQ(a.at(s[0], s[1]), 1);
        EXPECT_EQ(a.at(s[2], s[3]), 1);
        EXPECT_EQ(a.rows(), b.rows());
        const int major = std::max(std::abs(s[2] - s[0]), std::abs(s[3] - s[1]));
        EXPECT_EQ(a.count(1), major + 1);  // one pixel per step of the longer axis
    }
}

TEST(DrawLine, ClippedLineKeepsThePixelsOfTheWholeLine) {
    // The same line drawn on a larger screen and on a smaller one that cuts it: the
    // pixels they share must agree, so clipping never moves a line.
    guarded big(40, 30), small(9, 5);
    platform::drawline(big.fb, -13, -7, 31, 23, 1);
    platform::drawline(small.fb, -13, -7, 31, 23, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(small.at(x, y), big.at(x, y)) << x << "," << y;
    EXPECT_TRUE(small.guardsintact());
}

TEST(DrawArc, AnglesCountCounterClockwiseFromThreeOclock) {
    guarded g(21, 21);
    platform::drawarc(g.fb, 10, 10, 0, 90, 8, 6, 1);
    EXPECT_EQ(g.at(18, 10), 1);  // 0 degrees: (x + rx, y)
    EXPECT_EQ(g.at(10, 4), 1);   // 90 degrees: (x, y - ry), the top
    EXPECT_EQ(g.at(2, 10), 0);   // 180 degrees is not in the arc
    EXPECT_EQ(g.at(10, 16), 0);  // nor 270, the bottom
    for (int y = 11; y < 21; ++y)
        for (int x = 0; x < 21; ++x) EXPECT_EQ(g.at(x, y), 0) << x << "," << y;
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(g.at(x, y), 0) << x << "," << y;
}

TEST(DrawArc, WrapsThroughZeroAndFullCircleIsClosed) {
    guarded wrap(21, 21), full(21, 21), halves(21, 21);
    platform::drawarc(wrap.fb, 10, 10, 270, 90, 7, 7, 1);  // the right half
    EXPECT_EQ(wrap.at(17, 10), 1);
    EXPECT_EQ(wrap.at(3, 10), 0);
    platform::drawarc(full.fb, 10, 10, 0, 360, 7, 7, 1);
    platform::drawarc(halves.fb, 10, 10, 0, 180, 7, 7, 1);
    platform::drawarc(halves.fb, 10, 10, 180, 360, 7, 7, 1);
    EXPECT_EQ(full.rows(), halves.rows());
    // Closed: a 4-connected fill from the centre never leaves the circle.
    platform::floodspace work;
    platform::floodregion(full.fb, 10, 10, 1, solidfill(2), work);
    EXPECT_EQ(full.at(0, 0), 0);
    EXPECT_EQ(full.at(10, 10), 2);
}

TEST(DrawArc, RadiiAreUsedAsPassed) {
    guarded g(31, 11);
    platform::drawarc(g.fb, 15, 5, 0, 360, 14, 4, 1);
    EXPECT_EQ(g.at(29, 5), 1);
    EXPECT_EQ(g.at(1, 5), 1);
    EXPECT_EQ(g.at(15, 1), 1);
    EXPECT_EQ(g.at(15, 9), 1);
    EXPECT_EQ(g.at(15, 0), 0);
    EXPECT_EQ(g.at(0, 5), 0);
}

TEST(FillEllipse, FillsOutToTheOutlineAndNoFurther) {
    guarded filled(25, 17), outline(25, 17);
    platform::fillellipsearea(filled.fb, 12, 8, 11, 7, solidfill(3));
    platform::drawarc(outline.fb, 12, 8, 0, 360, 11, 7, 1);
    // Every row: the fill spans exactly from the leftmost to the rightmost outline pixel.
    for (int y = 0; y < 17; ++y) {
        int lo = -1, hi = -1;
        for (int x = 0; x < 25; ++x)
            if (outline.at(x, y) == 1) {
                if (lo < 0) lo = x;
                hi = x;
            }
        for (int x = 0; x < 25; ++x)
            EXPECT_EQ(filled.at(x, y), lo >= 0 && x >= lo && x <= hi ? 3 : 0) << x << "," << y;
    }
}

TEST(FloodRegion, FourConnectedAndStopsAtTheBorder) {
    guarded g(9, 5);
    // A diagonal line of the border colour: a 4-connected fill cannot cross it.
    for (int i = 0; i < 5; ++i) g.fb.pixels[i * 9 + i + 2] = 9;
    g.fb.pixels[0] = 5;  // a pixel of another colour is not a border
    platform::floodspace work;
    ASSERT_TRUE(platform::floodregion(g.fb, 0, 4, 9, solidfill(7), work));
    EXPECT_EQ(g.rows(),
              "779......\n"
              "7779.....\n"
              "77779....\n"
              "777779...\n"
              "7777779..\n");
}

TEST(FloodRegion, PatternFillCoversTheRegionWithoutLooping) {
    // With a pattern, filled pixels can keep colour 0 or take the border colour; the
    // region must still be found whole and the fill must end.
    guarded g(12, 6);
    fillspec f{.rows = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, .colour = 9};
    platform::floodspace work;
    ASSERT_TRUE(platform::floodregion(g.fb, 5, 3, 9, f, work));
    EXPECT_EQ(g.count(9), 36);
    EXPECT_EQ(g.count(0), 36);
}

TEST(FloodRegion, SeedOnTheBorderOrOffScreenDoesNothing) {
    guarded g(5, 5, 9);
    platform::floodspace work;
    EXPECT_TRUE(platform::floodregion(g.fb, 2, 2, 9, solidfill(1), work));
    EXPECT_TRUE(platform::floodregion(g.fb, -1, 2, 0, solidfill(1), work));
    EXPECT_TRUE(platform::floodregion(g.fb, 2, 5, 0, solidfill(1), work));
    EXPECT_EQ(g.count(9), 25);
}

// The region is taken a whole stretch of a row at a time; on pictures of a few colours
// with walls, gaps and stretches that meet the region from several sides, it must be
// exactly the 4-connected set of non-border pixels that a pixel by pixel search finds.
TEST(FloodRegion, SameRegionAsAPixelByPixelSearch) {
    uint32_t seed = 777;
    auto next = [&seed](int32_t n) {
        seed = seed * 1103515245U + 12345U;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    };
    platform::floodspace work;  // one for every round, as the kit keeps one
    for (int round = 0; round < 2000; ++round) {
        const int32_t w = 1 + next(40);
        const int32_t h = 1 + next(25);
        guarded g(w, h);
        for (int32_t i = 0; i < w * h; ++i) g.fb.pixels[i] = static_cast<uint8_t>(next(3));
        for (int32_t k = next(4); k > 0; --k) {  // walls with a gap
            const int32_t x = next(w);
            const int32_t gap = next(h);
            for (int32_t y = 0; y < h; ++y)
                if (y != gap) g.fb.pixels[y * w + x] = 2;
        }
        const auto border = static_cast<uint8_t>(next(3));
        const int32_t sx = next(w);
        const int32_t sy = next(h);
        // The oracle: a breadth-first search over single pixels.
        std::vector<uint8_t> inside(static_cast<size_t>(w * h), 0);
        if (g.at(sx, sy) != border) {
            std::vector<int32_t> queue{sy * w + sx};
            inside[static_cast<size_t>(sy * w + sx)] = 1;
            for (size_t q = 0; q < queue.size(); ++q) {
                const int32_t x = queue[q] % w;
                const int32_t y = queue[q] / w;
                const int32_t near[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& n : near) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
                    const auto i = static_cast<size_t>(n[1] * w + n[0]);
                    if (inside[i] != 0 || g.at(n[0], n[1]) == border) continue;
                    inside[i] = 1;
                    queue.push_back(n[1] * w + n[0]);
                }
            }
        }
        std::vector<uint8_t> before(g.fb.pixels, g.fb.pixels + w * h);
        ASSERT_TRUE(platform::floodregion(g.fb, sx, sy, border, solidfill(7), work));
        for (int32_t i = 0; i < w * h; ++i) {
            const auto k = static_cast<size_t>(i);
            ASSERT_EQ(g.fb.pixels[i], inside[k] != 0 ? 7 : before[k])
                << "round " << round << " at " << i % w << "," << i / w;
        }
        ASSERT_TRUE(g.guardsintact());
    }
}

TEST(FloodRegion, FillsAWholeLargeScreenWithoutRecursion) {
    guarded g(1024, 768);
    // A serpentine wall makes the region one long path: the worst case for a fill that
    // recursed per span.
    for (int y = 1; y < 768; y += 2)
        for (int x = 0; x < 1024; ++x)
            if (!((y / 2) % 2 == 0 ? x == 1023 : x == 0)) g.fb.pixels[y * 1024 + x] = 9;
    platform::floodspace work;
    ASSERT_TRUE(platform::floodregion(g.fb, 0, 0, 9, solidfill(1), work));
    EXPECT_EQ(g.at(0, 767), 1);
    EXPECT_EQ(g.count(0), 0);
}

TEST(DrawText, PaintsOnlySetPixelsMagnified) {
    guarded one(8, 8, 6), two(16, 16, 6);
    platform::drawtext(one.fb, 0, 0, "A", 1, 15);
    platform::drawtext(two.fb, 0, 0, "A", 2, 15);
    const uint8_t* glyph = platform::font8x8['A' - 32];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool set = ((glyph[y / 2] >> (7 - x / 2)) & 1) != 0;
            EXPECT_EQ(two.at(x, y), set ? 15 : 6) << x << "," << y;
            if (x < 8 && y < 8) {
                EXPECT_EQ(one.at(x, y), ((glyph[y] >> (7 - x)) & 1) != 0 ? 15 : 6);
            }
        }
}

TEST(DrawText, CellsAdvanceAndClip) {
    guarded g(20, 6);
    platform::drawtext(g.fb, -4, -3, "11111", 1, 1);
    // Cells start at -4, 4, 12, 20 (off the screen): three cells touch it.
    int leftmost = 99;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x)
            if (g.at(x, y) == 1) leftmost = std::min(leftmost, x);
    EXPECT_LT(leftmost, 4);
    EXPECT_TRUE(g.guardsintact());
}

// Every primitive with the extreme 16-bit values: nothing may be written outside the
// picture, and every call must end (a radius of 32767 is a long but finite walk).
TEST(Extremes, EveryPrimitiveStaysInsideTheFramebuffer) {
    const int32_t values[] = {-32768, -32767, -1, 0, 1, 6, 12, 32766, 32767};
    guarded g(13, 7);
    platform::floodspace work;
    for (int32_t a : values)
        for (int32_t b : values) {
            platform::fillrect(g.fb, a, b, b, a, solidfill(1));
            platform::drawline(g.fb, a, b, b, a, 2);
            platform::drawline(g.fb, a, 3, b, 4, 2);
            platform::drawtext(g.fb, a, b, "Wg", 3, 4);
            platform::drawarc(g.fb, 6, 3, a, b, a, 5, 5);
            platform::drawarc(g.fb, a, b, 10, 350, 7, b, 5);
            platform::fillellipsearea(g.fb, 6, 3, a, b, solidfill(6));
            platform::fillellipsearea(g.fb, a, b, b, a, solidfill(6));
            platform::floodregion(g.fb, a, b, 1, solidfill(7), work);
        }
    EXPECT_TRUE(g.guardsintact());
}

}  // namespace

namespace {

// Painting a list of rectangles row by row must give what painting them one after
// another gives, overlaps, shared edges, patterns, rows that repeat and whole-width
// blocks included.
TEST(FillRects, SameAsOneRectangleAfterAnother) {
    uint32_t seed = 12345;
    auto next = [&seed](int32_t lo, int32_t hi) {
        seed = seed * 1103515245U + 12345U;
        return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    platform::rectbatch batch;  // one for every round, as the kit keeps one
    for (int round = 0; round < 200; ++round) {
        guarded batched(37, 29, 3), single(37, 29, 3);
        std::vector<platform::rectfill> rects;
        const int n = next(1, 40);
        for (int i = 0; i < n; ++i) {
            platform::rectfill r{next(-5, 41), next(-5, 33), next(-5, 41), next(-5, 33),
                                 fillspec{.colour = static_cast<uint8_t>(next(0, 15))}};
            switch (next(0, 5)) {
                case 0: r.fill.rows[3] = 0x5A; break;                    // a pattern
                case 1: r.x1 = 0, r.x2 = 36; break;                      // whole rows
                case 2: r.x2 = r.x1, r.fill.colour = 9; break;           // a column
                case 3: r.x1 = next(0, 3) * 9, r.x2 = r.x1 + 8; break;  // tiles that touch
                default: break;
            }
            rects.push_back(r);
        }
        batch.fill(batched.fb, rects.data(), rects.size());
        for (const auto& r : rects) platform::fillrect(single.fb, r.x1, r.y1, r.x2, r.y2, r.fill);
        ASSERT_EQ(batched.rows(), single.rows()) << "round " << round;
        ASSERT_TRUE(batched.guardsintact());
    }
}

// A grid: more than eight columns of one colour down the whole screen, crossed by rows
// and by a bar of another colour, the columns painted as a list of their own.
TEST(FillRects, GridColumnsAndTheBarsThatCrossThem) {
    guarded batched(37, 29, 3), single(37, 29, 3);
    std::vector<platform::rectfill> rects;
    for (int x = 1; x < 37; x += 3) rects.push_back({x, 0, x, 28, fillspec{.colour = 15}});
    for (int y = 2; y < 29; y += 7) rects.push_back({0, y, 36, y, fillspec{.colour = 15}});
    rects.push_back({5, 10, 20, 14, fillspec{.colour = 4}});
    rects.push_back({4, 12, 4, 27, fillspec{.colour = 15}});
    platform::rectbatch batch;
    batch.fill(batched.fb, rects.data(), rects.size());
    for (const auto& r : rects) platform::fillrect(single.fb, r.x1, r.y1, r.x2, r.y2, r.fill);
    EXPECT_EQ(batched.rows(), single.rows());
    EXPECT_EQ(batched.at(7, 20), 15);
    EXPECT_EQ(batched.at(8, 20), 3);
}

}  // namespace

namespace {

// Two framebuffers, each with work spaces of its own, drawn step by step in turn or on
// two threads at once, must each come out exactly as when drawn alone: the raster
// routines keep nothing from call to call outside the work spaces they are handed.
class TwoFramebuffers : public ::testing::Test {
protected:
    // One step of a scene: a batch of rectangles, or (with no rectangles) a flood fill
    // from (x, y) up to pixels of colour 9.
    struct step {
        std::vector<platform::rectfill> rects;
        int32_t x = 0, y = 0;
        fillspec fill;
    };
    struct workspaces {
        platform::rectbatch batch;
        platform::floodspace flood;
    };
    struct picture {
        int32_t w, h;
        std::vector<step> steps;
    };

    // Bars, columns, patterns and frames of the border colour, with flood fills into
    // the regions the frames close off; the two pictures differ in width, so that work
    // kept for one would be laid out wrongly for the other.
    static picture scene(uint32_t seed, int32_t w, int32_t h) {
        auto next = [&seed](int32_t lo, int32_t hi) {
            seed = seed * 1103515245U + 12345U;
            return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
        };
        picture p{w, h, {}};
        for (int i = next(12, 30); i > 0; --i) {
            step s;
            s.fill.colour = static_cast<uint8_t>(next(0, 15));
            if (next(0, 2) == 0) {
                s.x = next(-2, w + 1);
                s.y = next(-2, h + 1);
                if (next(0, 1) == 0) s.fill.rows[next(0, 7)] = 0x5A;
                p.steps.push_back(s);
                continue;
            }
            for (int k = next(1, 12); k > 0; --k) {
                const int32_t x1 = next(-3, w + 2), y1 = next(-3, h + 2);
                const int32_t x2 = next(-3, w + 2), y2 = next(-3, h + 2);
                fillspec f{.colour = static_cast<uint8_t>(next(0, 15))};
                if (next(0, 4) == 0) {  // a frame: four one-pixel sides
                    f.colour = 9;
                    s.rects.push_back({x1, y1, x2, y1, f});
                    s.rects.push_back({x1, y2, x2, y2, f});
                    s.rects.push_back({x1, y1, x1, y2, f});
                    s.rects.push_back({x2, y1, x2, y2, f});
                    continue;
                }
                if (next(0, 3) == 0) f.rows[next(0, 7)] = 0x3C;
                s.rects.push_back({x1, y1, x2, y2, f});
            }
            p.steps.push_back(s);
        }
        return p;
    }

    static void draw(const framebuffer& fb, const step& s, workspaces& work) {
        if (s.rects.empty())
            EXPECT_TRUE(platform::floodregion(fb, s.x, s.y, 9, s.fill, work.flood));
        else
            work.batch.fill(fb, s.rects.data(), s.rects.size());
    }

    static std::string alone(const picture& p) {
        guarded g(p.w, p.h, 3);
        workspaces work;
        for (const step& s : p.steps) draw(g.fb, s, work);
        return g.rows();
    }

    static constexpr int rounds = 50;
    static picture first(int round) { return scene(2 * static_cast<uint32_t>(round) + 1, 37, 29); }
    static picture second(int round) { return scene(2 * static_cast<uint32_t>(round) + 2, 69, 13); }
};

TEST_F(TwoFramebuffers, DrawnInTurn) {
    for (int round = 0; round < rounds; ++round) {
        const picture p[2] = {first(round), second(round)};
        guarded a(p[0].w, p[0].h, 3), b(p[1].w, p[1].h, 3);
        workspaces wa, wb;
        for (size_t i = 0; i < std::max(p[0].steps.size(), p[1].steps.size()); ++i) {
            if (i < p[0].steps.size()) draw(a.fb, p[0].steps[i], wa);
            if (i < p[1].steps.size()) draw(b.fb, p[1].steps[i], wb);
        }
        ASSERT_EQ(a.rows(), alone(p[0])) << "round " << round;
        ASSERT_EQ(b.rows(), alone(p[1])) << "round " << round;
        ASSERT_TRUE(a.guardsintact() && b.guardsintact());
    }
}

TEST_F(TwoFramebuffers, DrawnOnTwoThreadsAtOnce) {
    for (int round = 0; round < rounds; ++round) {
        const picture p[2] = {first(round), second(round)};
        const std::string want[2] = {alone(p[0]), alone(p[1])};
        guarded a(p[0].w, p[0].h), b(p[1].w, p[1].h);
        int wrong[2] = {0, 0};
        std::latch start(2);
        // Each thread draws its picture over and over, from the same background, so
        // that the two keep running at the same time.
        auto paint = [&start](guarded& g, const picture& pic, const std::string& expected,
                              int& mismatches) {
            workspaces work;
            start.arrive_and_wait();
            for (int pass = 0; pass < 20; ++pass) {
                std::memset(g.fb.pixels, 3, static_cast<size_t>(pic.w * pic.h));
                for (const step& s : pic.steps) draw(g.fb, s, work);
                mismatches += g.rows() != expected ? 1 : 0;
            }
        };
        std::thread other(paint, std::ref(b), std::cref(p[1]), std::cref(want[1]),
                          std::ref(wrong[1]));
        paint(a, p[0], want[0], wrong[0]);
        other.join();
        ASSERT_EQ(wrong[0], 0) << "round " << round;
        ASSERT_EQ(wrong[1], 0) << "round " << round;
        ASSERT_TRUE(a.guardsintact() && b.guardsintact());
    }
}

}  // namespace
