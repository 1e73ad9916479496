// The clock fields and the clock step, with a scripted time of day and keyboard.
#include "clock/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/metrics.h"
#include "platform/display.h"
#include "platform/graphics.h"
#include "platform/raster.h"
#include "platform/services.h"
#include "support/screen.h"

namespace {

using testsupport::count;
using testsupport::expecttext;
using testsupport::graphicsmode;
using testsupport::paint;

// Whether every pixel of the rectangle that is not part of the text cells is `colour`.
void expectblank(const graphicsmode& g, int left, int top, int right, int bottom, int textleft,
                 int texttop, int textright, int textbottom, uint8_t colour) {
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (x >= textleft && x <= textright && y >= texttop && y <= textbottom) continue;
            EXPECT_EQ(g.scr.at(x, y), colour) << x << "," << y;
        }
    }
}

// ---- clockfield ----

struct fieldcase {
    int16_t code, mode;
    int16_t x, top, bottom, value;
    const char* digits;
    int scale;
    int texty;  // (top + bottom + 1) / 2 - half a cell
};

TEST(ClockField, TwoDigitsCentredOverABlankBar) {
    const fieldcase cases[] = {
        {9, 2, 320, 81, 105, 0, "00", 1, 89},
        {9, 2, 320, 81, 105, 7, "07", 1, 89},  // a leading zero
        {9, 2, 373, 81, 105, 10, "10", 1, 89},
        {9, 2, 426, 81, 105, 59, "59", 1, 89},
        {9, 2, 426, 81, 104, 99, "99", 1, 89},  // an odd height rounds the middle down
        {9, 2, 100, 40, 60, 23, "23", 1, 46},
        // 1024 x 768: cells of 16, so the bar runs from x - 16 to x + 16.
        {6, 1, 512, 100, 140, 42, "42", 2, 112},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        graphicsmode g(c.code, c.mode);
        paint(5);
        setfillstyle(1, 8);
        setcolor(15);
        clockfield(c.x, c.top, c.bottom, c.value);
        EXPECT_STREQ(clockdigits, c.digits);
        const int w = 8 * c.scale;
        expecttext(g.scr, c.x - w, c.texty, c.digits, c.scale, 15, 8);
        expectblank(g, c.x - w, c.top, c.x + w, c.bottom, c.x - w, c.texty, c.x + w - 1,
                    c.texty + w - 1, 8);
        // Nothing outside the bar.
        EXPECT_EQ(count(g.scr, 5), (maxx + 1) * (maxy + 1) - (2 * w + 1) * (c.bottom - c.top + 1));
    }
}

// ---- The clock step ----

constexpr int hours = 1;
constexpr int minutes = 2;
constexpr int seconds = 4;

// At 640 x 480 the fields stand on columns 320, 373 and 426, rows 81 to 105, with their
// digits from row 89.
constexpr int fieldx[3] = {320, 373, 426};
constexpr int fieldbit[3] = {hours, minutes, seconds};
constexpr int fieldtop = 81;
constexpr int sentinel = 5;

// A time of day from a script, the last entry repeated. At every reading it also notes
// which fields the pass before redrew: it leaves a pixel of the sentinel colour in each
// field's top left corner, which only that field's bar covers.
class scriptedclock final : public platform::timesource {
public:
    scriptedclock(const graphicsmode& g, std::vector<timeofday> times)
        : g_(g), times_(std::move(times)) {
        plant();
    }

    void now(timeofday& t) override {
        if (readings > 0) redrawn.push_back(look());
        plant();
        t = times_[std::min(static_cast<size_t>(readings), times_.size() - 1)];
        ++readings;
    }
    void pause(uint32_t) override {}

    // The last pass's redraws, once the clock has returned.
    void finish() {
        if (readings > 0) redrawn.push_back(look());
    }

    int readings = 0;
    std::vector<int> redrawn;  // per pass, the fields redrawn (hours | minutes | seconds)

private:
    void plant() {
        for (int x : fieldx) putpixel(static_cast<int16_t>(x - 8), fieldtop, sentinel);
    }
    int look() const {
        int mask = 0;
        for (int f = 0; f < 3; ++f)
            if (g_.scr.at(fieldx[f] - 8, fieldtop) != sentinel) mask |= fieldbit[f];
        return mask;
    }

    const graphicsmode& g_;
    std::vector<timeofday> times_;
};

class usetime {
public:
    explicit usetime(platform::timesource& t) { platform::usetimesource(&t); }
    ~usetime() { platform::usetimesource(nullptr); }
    usetime(const usetime&) = delete;
    usetime& operator=(const usetime&) = delete;
};

struct clockcase {
    const char* what;
    std::vector<timeofday> times;
    int passes;                // looks at the keyboard that find no key
    std::vector<int> redrawn;  // per pass
    const char* shown[3];      // the fields at the end, or nullptr where none is drawn
};

timeofday at(int h, int m, int s) {
    return {static_cast<uint8_t>(h), static_cast<uint8_t>(m), static_cast<uint8_t>(s), 0};
}

TEST(ClockStep, RedrawsOnlyWhatChanged) {
    const int all = hours | minutes | seconds;
    const clockcase cases[] = {
        {"first pass draws all three fields", {at(12, 34, 56)}, 1, {all}, {"12", "34", "56"}},
        {"also when the time is 00:00:00", {at(0, 0, 0)}, 1, {all}, {"00", "00", "00"}},
        {"the same time again draws nothing",
         {at(12, 34, 56), at(12, 34, 56), at(12, 34, 56)},
         3,
         {all, 0, 0},
         {"12", "34", "56"}},
        {"a new second", {at(12, 34, 56), at(12, 34, 57)}, 2, {all, seconds}, {"12", "34", "57"}},
        {"a new minute redraws minutes and seconds",
         {at(12, 34, 59), at(12, 35, 0)},
         2,
         {all, minutes | seconds},
         {"12", "35", "00"}},
        {"midnight", {at(23, 59, 59), at(0, 0, 0)}, 2, {all, all}, {"00", "00", "00"}},
        {"each field on its own",
         {at(9, 5, 7), at(10, 5, 7), at(10, 6, 7), at(10, 6, 7)},
         4,
         {all, hours, minutes, 0},
         {"10", "06", "07"}},
        {"a key waiting before the first pass", {at(12, 34, 56)}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        graphicsmode g(9, 2);
        paint(sentinel);
        // The clock sets its own fill and colour.
        setfillstyle(1, 2);
        setcolor(3);
        scriptedclock clock(g, c.times);
        usetime use(clock);
        g.scr.quietlooks = static_cast<unsigned>(c.passes);  // then a key waits
        g.scr.looks = 0;
        const uint32_t before = platform::kitchanges();

        clockstep();
        clock.finish();

        EXPECT_EQ(g.scr.peeks, c.passes + 1);  // a look before every pass and the last one
        EXPECT_EQ(g.scr.takes, 1);             // only the key that ended it
        EXPECT_EQ(clock.readings, c.passes);
        EXPECT_EQ(clock.redrawn, c.redrawn);
        int drawn = 0;
        for (int f = 0; f < 3; ++f) {
            if (c.shown[f] == nullptr) continue;
            ++drawn;
            // The marks of the last reading are read; give the corners back their bar.
            putpixel(static_cast<int16_t>(fieldx[f] - 8), fieldtop, 8);
            expecttext(g.scr, fieldx[f] - 8, 89, c.shown[f], 1, 15, 8);
            expectblank(g, fieldx[f] - 8, fieldtop, fieldx[f] + 8, 105, fieldx[f] - 8, 89,
                        fieldx[f] + 7, 96, 8);
        }
        // Nothing but the fields' bars, 17 x 25 pixels each.
        EXPECT_EQ(count(g.scr, sentinel), 640 * 480 - drawn * 17 * 25);
        if (c.passes == 0) {
            EXPECT_EQ(platform::kitchanges(), before);  // not even a bar
        }
    }
}

}  // namespace
