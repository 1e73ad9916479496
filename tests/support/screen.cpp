/*
 * Runs the kit on a display in memory and checks the pixels it leaves there. A graphicsmode object
 * has to be alive while anything is drawn, as it lends its own screen to the kit. The readers go
 * through the screen's at(), which flushes pending painting first, so drawing can be checked
 * straight away.
 */
#include "support/screen.h"

#include <gtest/gtest.h>

#include "card/card.h"
#include "geometry/metrics.h"
#include "platform/graphics.h"
#include "platform/raster.h"
#include "run/run.h"
#include "run/shared.h"

namespace testsupport {

graphicsmode::graphicsmode(int16_t code, int16_t mode) {
    registerdrivers();
    platform::usedisplay(&scr);
    int16_t d = code;
    int16_t m = mode;
    initgraph(&d, &m, "");
    graphresult();
    metricsstep();
}

// The mode is left while the display is still set; the pointer is then cleared before scr, a
// member, is destroyed.
graphicsmode::~graphicsmode() {
    restorecrtmode();
    platform::usedisplay(nullptr);
}

activedriver::activedriver(int16_t code) : saved_(graphdriver) { graphdriver = code; }
activedriver::~activedriver() { graphdriver = saved_; }

void paint(int16_t colour) {
    setfillstyle(1, colour);
    bar(0, 0, maxx, maxy);
}

int count(const memdisplay& scr, uint8_t colour) {
    int n = 0;
    for (int y = 0; y < scr.fb.height; ++y)
        for (int x = 0; x < scr.fb.width; ++x) n += scr.at(x, y) == colour ? 1 : 0;
    return n;
}

std::vector<int> columnsof(const memdisplay& scr, int y, uint8_t colour, int x1, int x2) {
    // A range with x1 past x2 gives an empty list.
    if (x2 < 0) x2 = scr.fb.width - 1;
    std::vector<int> xs;
    for (int x = x1; x <= x2; ++x)
        if (scr.at(x, y) == colour) xs.push_back(x);
    return xs;
}

std::vector<int> rowsof(const memdisplay& scr, int x, uint8_t colour) {
    std::vector<int> ys;
    for (int y = 0; y < scr.fb.height; ++y)
        if (scr.at(x, y) == colour) ys.push_back(y);
    return ys;
}

int expectglyph(const memdisplay& scr, int x, int y, char c, int scale, uint8_t ink, int paper) {
    // The table starts at the space, so c must be at least 32; 'A' (65) is entry 33.
    const uint8_t* rows = platform::font8x8[c - 32];
    int set = 0;
    bool reported = false;
    for (int r = 0; r < 8 * scale; ++r) {
        for (int col = 0; col < 8 * scale; ++col) {
            // The top bit is the leftmost pixel. At scale 2, r 5 and col 3 test row 2 with mask
            // 0x40.
            const bool on = (rows[r / scale] & (0x80U >> (col / scale))) != 0;
            set += on ? 1 : 0;
            if (!on && paper < 0) continue;
            const int want = on ? ink : paper;
            const int got = scr.at(x + col, y + r);
            // After the first wrong pixel the loop goes on silently, so the returned count still
            // covers the whole cell.
            if (got == want || reported) continue;
            ADD_FAILURE() << "'" << c << "' at " << x << "," << y << ": pixel " << col << ","
                          << r << " is " << got << ", not " << want;
            reported = true;
        }
    }
    return set;
}

void expecttext(const memdisplay& scr, int x, int y, const char* text, int scale, uint8_t ink,
                int paper) {
    for (int i = 0; text[i] != '\0'; ++i) {
        SCOPED_TRACE(testing::Message() << "letter " << i << " of \"" << text << "\"");
        // Cells are 8 * scale apart: at scale 2, letter 3 starts at x + 48.
        expectglyph(scr, x + i * 8 * scale, y, text[i], scale, ink, paper);
    }
}

void drawthrough(element last) {
    // The order the card draws its elements in.
    static constexpr element order[] = {
        background,  disc,         discwindows, grid,      greywedge,
        gratingrow,  steprow,      colourbars,  paletteramp, centresplit,
        cornerbadges, coloursteps, centrebox,   border,    drivercaption,
    };
    for (element e : order) {
        e();
        // Compared after the call, so `last` itself is drawn; a function not in the list gets the
        // whole card drawn.
        if (e == last) return;
    }
}

const std::deque<modecase>& allmodes() {
    // Built on the first call and shared afterwards, so references to its entries stay good
    // between tests.
    static const std::deque<modecase> modes = [] {
        std::deque<modecase> all;
        for (const platform::adapter& a : platform::adapters())
            for (const platform::modeinfo& m : a.modes) all.push_back({a.code, m.mode, m.name});
        return all;
    }();
    return modes;
}

}  // namespace testsupport
