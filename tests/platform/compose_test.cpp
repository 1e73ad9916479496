#include "platform/compose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/raster.h"

namespace {

using platform::fillspec;
using platform::framebuffer;
using platform::painter;
using platform::runlist;

// A framebuffer inside a guard band, so that a write one byte outside the picture shows
// up as a changed guard.
class guarded {
  public:
    guarded(int32_t w, int32_t h, uint8_t fill = 0)
        : store_(guard * 2 + static_cast<size_t>(w) * static_cast<size_t>(h), sentinel) {
        std::memset(store_.data() + guard, fill, static_cast<size_t>(w) * static_cast<size_t>(h));
        fb = framebuffer{w, h, store_.data() + guard};
    }
    bool guardsintact() const {
        for (size_t i = 0; i < guard; ++i)
            if (store_[i] != sentinel || store_[store_.size() - 1 - i] != sentinel) return false;
        return true;
    }
    uint8_t at(int x, int y) const { return fb.pixels[y * fb.width + x]; }
    // Where the picture first differs from another of the same size, or "" if nowhere.
    std::string firstdifference(const guarded& other) const {
        for (int y = 0; y < fb.height; ++y)
            for (int x = 0; x < fb.width; ++x)
                if (at(x, y) != other.at(x, y))
                    return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) +
                           "): " + std::to_string(at(x, y)) + " instead of " +
                           std::to_string(other.at(x, y));
        return "";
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

fillspec solidfill(uint8_t colour) {
    return fillspec{.colour = colour};
}

bool issolid(const fillspec& f) {
    for (uint8_t r : f.rows)
        if (r != 0xFF) return false;
    return true;
}

// Every pattern row different, so that a row copied from the one above is always wrong.
fillspec stripes(uint8_t colour, uint8_t background) {
    return fillspec{.rows = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x55},
                    .colour = colour,
                    .background = background};
}

struct lcg {
    uint32_t seed;
    int32_t operator()(int32_t lo, int32_t hi) {
        seed = seed * 1103515245U + 12345U;
        return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
    }
    bool chance(int32_t n) { return (*this)(1, n) == 1; }
    uint8_t colour() { return static_cast<uint8_t>((*this)(0, 15)); }
    fillspec fill(int32_t patternedoneinn) {
        fillspec f = solidfill(colour());
        if (!chance(patternedoneinn)) return f;
        f.background = colour();
        for (uint8_t& r : f.rows) r = chance(3) ? 0xFF : static_cast<uint8_t>((*this)(0, 255));
        f.rows[(*this)(0, 7)] = static_cast<uint8_t>((*this)(0, 254));  // never all set
        return f;
    }
};

std::string describe(const fillspec& f) {
    std::string s = " c" + std::to_string(f.colour);
    if (issolid(f)) return s;
    s += "/" + std::to_string(f.background) + ":";
    for (uint8_t r : f.rows) s += " " + std::to_string(r);
    return s;
}

// Records each operation into a painter for one framebuffer and paints it at once, with
// the direct routines, into another, keeping a log to show when the two disagree.
class scene {
  public:
    scene(painter& p, int32_t w, int32_t h, uint8_t ground)
        : composed(w, h, ground), direct(w, h, ground), p_(p) {
        log_ = "scene " + std::to_string(w) + " " + std::to_string(h) + " " +
               std::to_string(ground) + "\n";
    }

    int32_t width() const { return direct.fb.width; }
    int32_t height() const { return direct.fb.height; }

    void rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const fillspec& f) {
        note("rect", {x1, y1, x2, y2}, f);
        p_.rect(composed.fb, x1, y1, x2, y2, f);
        platform::fillrect(direct.fb, x1, y1, x2, y2, f);
    }
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const fillspec& f) {
        note("line", {x1, y1, x2, y2}, f);
        platform::lineruns(composed.fb, x1, y1, x2, y2, list_);
        p_.runs(list_, f);
        if (issolid(f))
            platform::drawline(direct.fb, x1, y1, x2, y2, f.colour);
        else
            paintlist(f);
    }
    void arc(int32_t cx, int32_t cy, int32_t start, int32_t end, int32_t rx, int32_t ry,
             const fillspec& f) {
        note("arc", {cx, cy, start, end, rx, ry}, f);
        platform::arcruns(composed.fb, cx, cy, start, end, rx, ry, list_);
        p_.runs(list_, f);
        if (issolid(f))
            platform::drawarc(direct.fb, cx, cy, start, end, rx, ry, f.colour);
        else
            paintlist(f);
    }
    void text(int32_t x, int32_t y, const std::string& t, int32_t scale, const fillspec& f) {
        note("text \"" + t + "\"", {x, y, scale}, f);
        platform::textruns(composed.fb, x, y, t.c_str(), scale, list_);
        p_.runs(list_, f);
        if (issolid(f))
            platform::drawtext(direct.fb, x, y, t.c_str(), scale, f.colour);
        else
            paintlist(f);
    }
    void ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, const fillspec* area,
                 const fillspec* edge) {
        note("ellipse", {cx, cy, rx, ry}, area != nullptr ? *area : fillspec{});
        if (area == nullptr) log_.insert(log_.size() - 1, " (no area)");
        if (edge != nullptr) log_ += "  edge" + describe(*edge) + "\n";
        p_.ellipse(composed.fb, cx, cy, rx, ry, area, edge);
        if (area != nullptr) platform::fillellipsearea(direct.fb, cx, cy, rx, ry, *area);
        if (edge == nullptr) return;
        if (issolid(*edge)) {
            platform::drawarc(direct.fb, cx, cy, 0, 360, rx, ry, edge->colour);
        } else {
            platform::arcruns(direct.fb, cx, cy, 0, 360, rx, ry, list_);
            paintlist(*edge);
        }
    }

    // Paints what the painter holds and compares; call through ASSERT_NO_FATAL_FAILURE.
    void flushandcompare(const std::string& what) {
        p_.flush(composed.fb);
        ASSERT_TRUE(p_.empty()) << what;
        ASSERT_EQ(composed.rows(), direct.rows())
            << what << ": " << composed.firstdifference(direct) << "\n"
            << log_;
        ASSERT_TRUE(composed.guardsintact()) << what << "\n" << log_;
        log_ += "flush\n";
    }

    guarded composed, direct;

  private:
    // The oracle for a patterned run list: each run as a rectangle one row high.
    void paintlist(const fillspec& f) {
        for (const platform::rowrun& r : list_.runs())
            platform::fillrect(direct.fb, r.x1, r.y, r.x2, r.y, f);
    }
    void note(const std::string& what, std::initializer_list<int32_t> args, const fillspec& f) {
        log_ += what;
        for (int32_t a : args) log_ += " " + std::to_string(a);
        log_ += describe(f) + "\n";
    }

    painter& p_;
    runlist list_;
    std::string log_;
};

std::string randomtext(lcg& r) {
    std::string t;
    for (int32_t n = r(1, 6); n > 0; --n) t += static_cast<char>(r(32, 127));  // 127: no glyph
    return t;
}

// One shape that differs from row to row, anywhere near the screen.
void addvarying(lcg& r, scene& s) {
    const int32_t w = s.width();
    const int32_t h = s.height();
    const fillspec f = r.fill(4);
    switch (r(0, 5)) {
        case 0:  // diagonal or steep
            s.line(r(-10, w + 10), r(-10, h + 10), r(-10, w + 10), r(-10, h + 10), f);
            break;
        case 1: {  // straight, across or down
            const int32_t a = r(-5, w + 5), b = r(-5, w + 5), y = r(-2, h + 1);
            if (r.chance(2))
                s.line(a, y, b, y, f);
            else
                s.line(r(-2, w + 1), r(-5, h + 5), r(-2, w + 1), r(-5, h + 5), f);
            break;
        }
        case 2:
            s.arc(r(-10, w + 10), r(-10, h + 10), r(-90, 450), r(-90, 450), r(-40, 40), r(-40, 40),
                  f);
            break;
        case 3:
            s.text(r(-30, w), r(-12, h), randomtext(r), r(1, 3), f);
            break;
        case 4: {
            const fillspec edge = r.fill(4);
            const int32_t which = r(0, 2);
            const int32_t rx = r.chance(6) ? 0 : r(-40, 40);
            const int32_t ry = r.chance(6) ? 0 : r(-40, 40);
            s.ellipse(r(-20, w + 20), r(-20, h + 20), rx, ry, which != 1 ? &f : nullptr,
                      which != 0 ? &edge : nullptr);
            break;
        }
        default: {  // a patterned rectangle
            fillspec p = r.fill(1);
            s.rect(r(-5, w + 4), r(-5, h + 4), r(-5, w + 4), r(-5, h + 4), p);
            break;
        }
    }
}

// Anything at all: rectangles of every kind mixed with varying shapes.
void addmix(lcg& r, scene& s) {
    const int32_t w = s.width();
    const int32_t h = s.height();
    for (int32_t n = r(1, 30); n > 0; --n) {
        if (r.chance(2)) {
            addvarying(r, s);
            continue;
        }
        int32_t x1 = r(-5, w + 4), y1 = r(-5, h + 4), x2 = r(-5, w + 4), y2 = r(-5, h + 4);
        switch (r(0, 3)) {
            case 0:  // whole rows, now and then the whole screen
                x1 = 0, x2 = w - 1;
                if (r.chance(3)) y1 = r(-5, 0), y2 = r(h - 1, h + 4);
                break;
            case 1:  // a column
                x2 = x1;
                break;
            case 2:  // tiles that touch
                x1 = r(0, w / 9) * 9, x2 = x1 + 8;
                break;
            default:
                break;
        }
        s.rect(x1, y1, x2, y2, r.fill(5));
    }
}

// What makes rows repeat: a cover of unvarying rectangles (a whole background, or
// touching tiles over part of the width, the rest left bare), a grid of columns over the
// cover and wide bands over long runs of rows, with a few varying shapes crossing them,
// some drawn under the grid and some over it, some where nothing is covered.
void addsteady(lcg& r, scene& s) {
    const int32_t w = s.width();
    const int32_t h = s.height();
    auto some = [&] {
        for (int32_t n = r(0, 2); n > 0; --n) addvarying(r, s);
    };
    int32_t a = 0, b = w - 1;
    if (r.chance(3)) some();  // hidden, if the background covers the screen
    if (r.chance(2)) {
        s.rect(0, r.chance(2) ? 0 : r(0, h / 3), w - 1, r.chance(2) ? h - 1 : r(h / 2, h - 1),
               r.fill(6));
    } else {
        a = r(0, w / 3);
        b = r(a + w / 3, w - 1);
        const int32_t y1 = r(0, h / 4), y2 = r(h / 2, h - 1);
        for (int32_t x = a; x <= b; x += 2)
            s.rect(x, y1, std::min(x + 1, b), y2, solidfill(r.colour()));
        if (r.chance(4)) b = w - 1;  // the grid over the bare columns too
    }
    some();
    const int32_t step = r(2, 4);
    const uint8_t c1 = r.colour(), c2 = r.colour();
    const int32_t gy1 = r.chance(2) ? 0 : r(0, h / 3);
    const int32_t gy2 = r.chance(2) ? h - 1 : r(h / 2, h + 3);
    for (int32_t x = a + r(0, step - 1), i = 0; x <= b; x += step, ++i)
        s.rect(x, gy1, x, gy2, solidfill(i % 2 == 0 ? c1 : c2));
    for (int32_t n = r(0, 3); n > 0; --n) {
        const int32_t y = r(0, h - 1);
        s.rect(0, y, w - 1, y + r(0, h / 3), solidfill(r.colour()));
    }
    some();
    if (r.chance(3)) {
        // A column starting half way down, and a bar over the cover.
        const int32_t x = r(a, b);
        s.rect(x, r(0, h - 1), x, h - 1, solidfill(c1));
        const int32_t bx = r(a, std::max(a, b - 2));
        s.rect(bx, 0, bx + 2, h - 1, solidfill(r.colour()));
    }
    some();
}

struct framesize {
    int32_t w, h;
};

// Whatever is recorded, flushing gives the picture that painting each operation at once
// gives; one painter serves every round and every size, flushing several times over the
// same picture, so its work space is reused throughout.
TEST(Painter, RandomScenesMatchPaintingEachShapeAtOnce) {
    const framesize sizes[] = {{37, 29}, {130, 41}, {64, 10}, {200, 60}, {129, 7}};
    painter p;
    lcg r{20240601};
    for (const framesize& sz : sizes) {
        for (int round = 0; round < 80; ++round) {
            scene s(p, sz.w, sz.h, static_cast<uint8_t>(r(0, 3)));
            for (int32_t batch = r(1, 3), b = 0; b < batch; ++b) {
                if (r.chance(8)) {
                    // Recorded and forgotten: none of it may show.
                    p.rect(s.composed.fb, 0, 0, sz.w - 1, sz.h - 1, solidfill(14));
                    p.clear();
                }
                if (r.chance(2))
                    addsteady(r, s);
                else
                    addmix(r, s);
                ASSERT_NO_FATAL_FAILURE(s.flushandcompare(
                    std::to_string(sz.w) + "x" + std::to_string(sz.h) + " round " +
                    std::to_string(round) + " batch " + std::to_string(b)));
            }
        }
    }
}

// A cover of solid rectangles, a grid crossing it and shapes whose pixels move each row:
// the grid's rows are copied, and every place where a shape's pixels were on the row
// above or are on this one must be mended, the last, partial, block included.
TEST(Painter, ShapesMovingOverACopiedGrid) {
    const fillspec red = solidfill(4), white = solidfill(15), striped = stripes(6, 7);
    struct shape {
        const char* name;
        const fillspec* area;
        const fillspec* edge;
        int32_t cx, cy, rx, ry;
    };
    const shape cases[] = {
        {"solid disc", &red, nullptr, 60, 20, 30, 18},
        {"outline", nullptr, &white, 60, 20, 30, 18},
        {"disc with outline", &red, &white, 60, 20, 30, 18},
        {"patterned disc", &striped, nullptr, 60, 20, 30, 18},
        {"patterned outline", nullptr, &striped, 60, 20, 30, 18},
        {"disc in the partial block", &red, &white, 126, 12, 9, 11},
        {"disc off the right edge", &red, &white, 135, 30, 12, 9},
        {"disc off the top", &striped, &white, 20, -4, 15, 10},
        {"flat disc", &red, &white, 64, 20, 40, 0},
    };
    for (const bool bare : {false, true}) {
        for (const shape& c : cases) {
            painter p;
            scene s(p, 130, 41, 0);
            // A background, or touching tiles over the left columns only, so that the
            // shapes reach where nothing was copied. Neither covers the last row: a
            // whole screen of one colour would be filled at once, not copied row by row.
            const int32_t right = bare ? 79 : 129;
            if (bare)
                for (int32_t x = 0; x < right; x += 2) s.rect(x, 0, x + 1, 39, solidfill(1));
            else
                s.rect(0, 0, right, 39, solidfill(1));
            for (int32_t x = 1, i = 0; x <= right; x += 3, ++i)
                s.rect(x, 0, x, 40, solidfill(i % 2 == 0 ? 2 : 3));
            s.ellipse(c.cx, c.cy, c.rx, c.ry, c.area, c.edge);
            s.text(85, 15, "Bare", 2, solidfill(5));
            ASSERT_NO_FATAL_FAILURE(
                s.flushandcompare(std::string(c.name) + (bare ? " over tiles" : "")));
        }
    }
}

// A patterned band under a grid, then text and a line over both, on rows that are
// otherwise copied: each pattern row differs from the one above, and where a patterned
// shape leaves a row, what it painted on the row above must not be copied down.
TEST(Painter, PatternedBandAndTextUnderACopiedRegion) {
    painter p;
    scene s(p, 130, 41, 0);
    s.rect(0, 0, 129, 39, solidfill(1));  // short of the last row, to be copied row by row
    s.rect(10, 5, 100, 30, stripes(8, 9));
    s.rect(105, 5, 125, 30, stripes(8, 10));  // the same but for the background
    for (int32_t x = 0, i = 0; x < 130; x += 2, ++i)
        s.rect(x, 3, x, 37, solidfill(i % 2 == 0 ? 2 : 3));
    s.text(20, 8, "Grey 50%", 2, solidfill(15));
    s.text(90, 30, "Wg", 1, stripes(4, 5));
    s.line(0, 40, 129, 0, solidfill(12));
    ASSERT_NO_FATAL_FAILURE(s.flushandcompare("first"));
    // The same painter again, over what it painted.
    s.rect(0, 20, 129, 25, stripes(10, 11));
    const fillspec ring = stripes(13, 14);
    s.ellipse(64, 20, 50, 15, nullptr, &ring);
    ASSERT_NO_FATAL_FAILURE(s.flushandcompare("second"));
    // Alone over the grid, so that nothing else has its rows mended: text with rows that
    // have no pixels between rows that have some.
    s.rect(0, 0, 129, 39, solidfill(1));
    for (int32_t x = 0, i = 0; x < 130; x += 2, ++i)
        s.rect(x, 0, x, 40, solidfill(i % 2 == 0 ? 2 : 3));
    s.text(40, 20, "=!", 2, stripes(12, 13));
    ASSERT_NO_FATAL_FAILURE(s.flushandcompare("third"));
}

// More than 64 blocks across, so that the record of blocks to mend spans several words.
TEST(Painter, FramesWiderThanSixtyFourBlocks) {
    painter p;
    scene s(p, 4200, 12, 0);
    s.rect(0, 0, 4199, 10, solidfill(1));  // short of the last row, to be copied row by row
    for (int32_t x = 0, i = 0; x < 4200; x += 2, ++i)
        s.rect(x, 0, x, 11, solidfill(i % 2 == 0 ? 2 : 3));
    const fillspec red = solidfill(4), striped = stripes(6, 7);
    s.ellipse(4096, 6, 20, 5, &red, &striped);
    s.ellipse(4190, 6, 15, 9, &striped, nullptr);
    s.text(4000, 2, "Wide", 1, solidfill(5));
    s.line(10, 0, 4199, 11, solidfill(9));
    ASSERT_NO_FATAL_FAILURE(s.flushandcompare("wide"));
}

// A program that draws without end must be made to paint now and then: the painter says
// so before what waits grows without bound, and what waited is still painted right.
TEST(Painter, FullBeforeTooMuchWaits) {
    painter p;
    scene s(p, 64, 10, 0);
    int32_t n = 0;
    for (; n < (1 << 20) && !p.full(); ++n)
        s.rect(n % 64, n / 64 % 10, n % 64, n / 64 % 10,
               n % 2 == 0 ? stripes(1, 2) : stripes(2, 1));
    EXPECT_TRUE(p.full()) << n << " shapes";
    ASSERT_NO_FATAL_FAILURE(s.flushandcompare("full"));
    EXPECT_FALSE(p.full());
}

// Rectangles alone, recorded and flushed at once, give what painting them one after
// another gives: overlaps, shared edges, patterns, rows that repeat and whole-width
// blocks included.
TEST(Painter, RectanglesSameAsOneAfterAnother) {
    lcg r{12345};
    for (int round = 0; round < 200; ++round) {
        painter p;
        scene s(p, 37, 29, 3);
        for (int32_t n = r(1, 40); n > 0; --n) {
            int32_t x1 = r(-5, 41), y1 = r(-5, 33), x2 = r(-5, 41), y2 = r(-5, 33);
            fillspec f = solidfill(r.colour());
            switch (r(0, 5)) {
                case 0:  // a pattern
                    f.rows[3] = 0x5A;
                    break;
                case 1:  // whole rows
                    x1 = 0, x2 = 36;
                    break;
                case 2:  // a column
                    x2 = x1, f.colour = 9;
                    break;
                case 3:  // tiles that touch
                    x1 = r(0, 3) * 9, x2 = x1 + 8;
                    break;
                default:
                    break;
            }
            s.rect(x1, y1, x2, y2, f);
        }
        ASSERT_NO_FATAL_FAILURE(s.flushandcompare("round " + std::to_string(round)));
    }
}

// A grid: columns of one colour down the whole screen, crossed by rows and by a bar of
// another colour, and one more column starting half way down.
TEST(Painter, GridColumnsAndTheBarsThatCrossThem) {
    painter p;
    scene s(p, 37, 29, 3);
    for (int32_t x = 1; x < 37; x += 3) s.rect(x, 0, x, 28, solidfill(15));
    for (int32_t y = 2; y < 29; y += 7) s.rect(0, y, 36, y, solidfill(15));
    s.rect(5, 10, 20, 14, solidfill(4));
    s.rect(4, 12, 4, 27, solidfill(15));
    ASSERT_NO_FATAL_FAILURE(s.flushandcompare("grid"));
    EXPECT_EQ(s.composed.at(7, 20), 15);
    EXPECT_EQ(s.composed.at(8, 20), 3);
}

}  // namespace
