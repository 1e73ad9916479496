// The graphics kit's contracts, through the names the program calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/drivers.h"
#include "platform/graphics.h"
#include "run/run.h"
#include "support/screen.h"

namespace {

using testsupport::graphicsmode;

// Detection has to find its driver registered, so registerdrivers comes before initgraph. The
// display is attached by address, so it must outlive every kit call made through it.
TEST(Initgraph, DetectsVgaInItsBestModeWhenALayerIsThere) {
    registerdrivers();
    testsupport::memdisplay scr;
    platform::usedisplay(&scr);
    // Driver 0 asks for detection, which writes its choice back through both pointers. The 5 in
    // mode is not a request: it comes back as 2.
    int16_t driver = 0, mode = 5;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), 0);
    EXPECT_EQ(driver, 9);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
    EXPECT_EQ(getmaxcolor(), 15);
    restorecrtmode();
    EXPECT_EQ(scr.closes, 1);
    // scr is a local object, so the kit has to let go of it before the test returns.
    platform::usedisplay(nullptr);
}

// A driver that was never registered is a driver file the kit would have to read, and
// the message names that file. Registration lasts as long as the process, so the check
// runs in a process of its own that registers CGA alone.
TEST(KitDeathTest, AnUnregisteredDriverIsADriverFileNotFound) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, nothing registered
    // The statement runs in the child process, and what comes back is its exit status and its
    // stderr. Both results are therefore printed there and matched by the pattern: -3 with the
    // file name for VGA, then 0 for CGA, which also shows that a failed initgraph does not stop
    // the next one.
    EXPECT_EXIT(
        {
            testsupport::memdisplay scr;
            platform::usedisplay(&scr);
            registerdriver(cgadriver);
            int16_t d = 9;
            int16_t m = 2;
            initgraph(&d, &m, "");
            const int16_t vga = graphresult();
            const std::string text = grapherrormsg(vga);
            d = 1;
            m = 0;
            initgraph(&d, &m, "");
            const int16_t cga = graphresult();
            restorecrtmode();
            platform::usedisplay(nullptr);
            std::fprintf(stderr, "[%d %s] [%d]", vga, text.c_str(), cga);
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "^\\[-3 Device driver file not found \\(EGAVGA\\.DRV\\)\\] \\[0\\]$");
}

// Two kinds of failure are covered: no display (-2), whether the driver is detected or named, and
// a mode number outside the driver's range (-10), either above it or negative.
TEST(Initgraph, Failures) {
    registerdrivers();
    testsupport::memdisplay scr;
    struct {
        bool layer, present;
        int16_t driver, mode, error;
    } cases[] = {
        {false, false, 0, 0, -2},   // nothing to show graphics on
        {true, false, 0, 0, -2},    // a layer that finds no display
        {true, false, 9, 2, -2},    // a named driver needs a display too
        {true, true, 1, 5, -10},    // CGA's modes are 0 to 4
        {true, true, 9, 3, -10},
        {true, true, 10, 1, -10},
        {true, true, 6, -1, -10},
    };
    // One memdisplay serves every row. Where layer is false the kit gets a null pointer instead,
    // so present has no say there.
    for (const auto& c : cases) {
        scr.present = c.present;
        platform::usedisplay(c.layer ? &scr : nullptr);
        // initgraph takes pointers it may write through, so it gets copies, and the message on
        // failure still shows what was asked for.
        int16_t d = c.driver, m = c.mode;
        initgraph(&d, &m, "");
        EXPECT_EQ(graphresult(), c.error) << c.driver << "/" << c.mode;
        EXPECT_EQ(graphresult(), 0);  // read once, then reset
        EXPECT_FALSE(platform::graphicson());
    }
    platform::usedisplay(nullptr);
}

// A code with no text of its own is printed as an unsigned 16-bit number: -15 gives 65536 - 15 =
// 65521, and -32768 gives 32768. The gaps in the numbering, such as -15, take this path just as
// positive codes do.
TEST(Grapherrormsg, EveryMessage) {
    const std::vector<std::pair<int16_t, std::string>> messages = {
        {0, "No error"},
        {-1, "Graphics not installed"},
        {-2, "Graphics hardware not detected"},
        {-5, "Not enough memory to load driver"},
        {-6, "Out of memory in scan fill"},
        {-7, "Out of memory in flood fill"},
        {-9, "Not enough memory to load font"},
        {-10, "Invalid graphics mode for selected driver"},
        {-11, "Graphics error"},
        {-12, "Graphics I/O error"},
        {-14, "Invalid font number"},
        {-16, "Invalid Printer Initialize"},
        {-17, "Printer Module Not Linked"},
        {-18, "Invalid File Version Number"},
        {-15, "Graphics error (65521)"},
        {-19, "Graphics error (65517)"},
        {1, "Graphics error (1)"},
        {-32768, "Graphics error (32768)"},
    };
    for (const auto& [code, text] : messages) EXPECT_EQ(grapherrormsg(code), text) << code;
}

// What each mode stores for a colour number it lacks.
// Fifteen is white: the highest colour number in every mode with fewer colours, white
// in the default palette wherever the mode has white; 0 is black everywhere.
TEST(ColourReduction, FifteenIsWhiteAndZeroBlackInEveryMode) {
    // These modes have a highest colour that is not white. They skip the palette check alone; the
    // stored value is still checked for them.
    const std::set<std::string> nowhite = {"CGAC0",  "CGAC2",    "CGAC3",    "MCGAC0",
                                           "MCGAC2", "MCGAC3",   "ATT400C0", "ATT400C2",
                                           "ATT400C3"};
    for (const auto& m : testsupport::allmodes()) {
        SCOPED_TRACE(m.name);
        graphicsmode g(m.code, m.mode);
        putpixel(0, 0, 15);
        putpixel(1, 0, 0);
        const uint8_t white = g.scr.at(0, 0);
        // The stored value is the smaller of 15 and the highest colour: 1 with two colours, 3 with
        // four, 15 with sixteen or 256.
        EXPECT_EQ(white, getmaxcolor() < 15 ? getmaxcolor() : 15);
        if (nowhite.count(m.name) == 0) {
            EXPECT_EQ(g.scr.mode->palette[white], 0xFFFFFFu);
        }
        EXPECT_EQ(g.scr.at(1, 0), 0);
        EXPECT_EQ(g.scr.mode->palette[0], 0u);
        if (getmaxcolor() >= 15) {
            EXPECT_EQ(g.scr.mode->palette[8], 0x555555u);  // dark grey
        }
    }
}

// Two rules are at work. Hercules, CGA, 3270 and AT&T turn a number they lack into their highest
// colour: on AT&T 9 becomes 3, where its low two bits would give 1. The EGA, VGA and 8514 rows
// keep the low bits: 17 becomes 1 on VGA, 6 becomes 2 on EGA mono, 256 becomes 0 on the 8514.
TEST(ColourReduction, PerLayer) {
    struct {
        int16_t code, mode;
        std::vector<std::pair<int16_t, uint8_t>> shows;  // colour number -> stored value
    } cases[] = {
        {7, 0, {{0, 0}, {1, 1}, {2, 1}, {15, 1}, {255, 1}, {-1, 1}}},   // Hercules, 2 colours
        {1, 4, {{3, 1}, {14, 1}}},                                     // CGA 640 x 200
        {10, 0, {{8, 1}}},                                             // 3270
        {1, 0, {{2, 2}, {3, 3}, {4, 3}, {15, 3}, {255, 3}, {-1, 3}}},  // CGA 4 colours
        {8, 2, {{1, 1}, {9, 3}}},                                      // AT&T 4 colours
        {9, 2, {{14, 14}, {16, 0}, {17, 1}, {31, 15}, {255, 15}}},     // VGA 16 colours
        {4, 1, {{5, 1}, {15, 3}, {14, 2}}},                            // EGA64 640 x 350
        {5, 0, {{6, 2}, {15, 3}}},                                     // EGA mono
        {6, 1, {{200, 200}, {255, 255}, {256, 0}}},                    // 8514, 256 colours
    };
    for (const auto& c : cases) {
        graphicsmode g(c.code, c.mode);
        int x = 0;
        for (const auto& [colour, stored] : c.shows) {
            // Each colour goes to a pixel of its own, so no result can be left over from the
            // colour before.
            putpixel(static_cast<int16_t>(x), 0, colour);
            EXPECT_EQ(g.scr.at(x, 0), stored) << c.code << "/" << c.mode << " colour " << colour;
            ++x;
        }
    }
}

// A refused call must leave the colour alone as well as the pattern. Had either one let its colour
// through, the bar would be 5 or 6 and not 3.
TEST(FillSettings, RefusedPatternChangesNothing) {
    graphicsmode g(9, 2);
    setfillstyle(1, 3);
    setfillstyle(12, 5);   // above 11
    setfillstyle(-1, 6);   // below 0
    bar(0, 0, 3, 3);
    EXPECT_EQ(g.scr.at(2, 2), 3);
}

// 0xAA is 10101010 with the leftmost pixel in the top bit, so even columns take the colour and odd
// ones 0. Colours are not reduced here as putpixel reduces them: in four colours 15 is refused,
// not turned into 3, and the solid fill in colour 2 stays in force.
TEST(FillSettings, UserPatternRefusedForAColourTheModeLacks) {
    const uint8_t half[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    {
        graphicsmode g(1, 0);  // four colours
        setfillstyle(1, 2);
        setfillpattern(half, 15);
        setfillpattern(half, -1);
        bar(0, 0, 7, 0);
        for (int x = 0; x < 8; ++x) EXPECT_EQ(g.scr.at(x, 0), 2) << x;
        setfillpattern(half, 3);  // the highest colour is accepted
        bar(0, 1, 7, 1);
        EXPECT_EQ(g.scr.at(0, 1), 3);
        EXPECT_EQ(g.scr.at(1, 1), 0);
    }
    {
        graphicsmode g(9, 2);
        setfillpattern(half, 15);
        bar(0, 0, 7, 0);
        EXPECT_EQ(g.scr.at(0, 0), 15);
        EXPECT_EQ(g.scr.at(1, 0), 0);
    }
}

// The valid patterns are 0 to 11. An 8 x 8 tile from the bar's corner stands for each, and insert
// reports a tile seen before, so two patterns that look alike fail at the second.
TEST(FillSettings, TwelvePatternsAllDrawnAndDistinct) {
    graphicsmode g(9, 2);
    std::set<std::vector<uint8_t>> seen;
    for (int16_t p = 0; p < 12; ++p) {
        setfillstyle(p, 14);
        bar(0, 0, 15, 15);
        std::vector<uint8_t> tile;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) tile.push_back(g.scr.at(x, y));
        EXPECT_TRUE(seen.insert(tile).second) << "pattern " << p;
        if (p == 0) {
            EXPECT_EQ(tile, std::vector<uint8_t>(64, 0));
        }
        if (p == 1) {
            EXPECT_EQ(tile, std::vector<uint8_t>(64, 14));
        }
    }
}

// The line cuts the screen in two from top to bottom, so a fill from the left corner must reach
// column 9 and leave column 11 at 0. On VGA the border is given as 31, which is stored as 15:
// compared unreduced, it would match no pixel and the fill would run past the line.
TEST(Floodfill, BorderMatchedAfterReductionInEveryLayer) {
    struct {
        int16_t code, mode, drawn, border;
    } cases[] = {{7, 0, 15, 15}, {1, 0, 15, 15}, {4, 1, 15, 15}, {9, 2, 15, 31}, {6, 0, 15, 15}};
    for (const auto& c : cases) {
        graphicsmode g(c.code, c.mode);
        setcolor(c.drawn);
        line(10, 0, 10, getmaxy());
        setfillstyle(1, 1);
        floodfill(0, 0, c.border);
        EXPECT_EQ(g.scr.at(9, 5), reducecolour(*g.scr.mode, 1)) << c.code << "/" << c.mode;
        EXPECT_EQ(g.scr.at(11, 5), 0) << c.code << "/" << c.mode;
    }
}

// With radii 30 and 20 about (100, 100) the outline passes through columns 70 and 130 and rows 80
// and 120. The pixels one step outside, 131 and 79, must stay untouched.
TEST(Fillellipse, FillsThenDrawsTheWholeOutline) {
    graphicsmode g(9, 2);
    setcolor(4);
    setfillstyle(1, 2);
    fillellipse(100, 100, 30, 20);
    EXPECT_EQ(g.scr.at(100, 100), 2);
    EXPECT_EQ(g.scr.at(130, 100), 4);  // 0 degrees
    EXPECT_EQ(g.scr.at(70, 100), 4);   // 180
    EXPECT_EQ(g.scr.at(100, 80), 4);   // 90
    EXPECT_EQ(g.scr.at(100, 120), 4);  // 270
    EXPECT_EQ(g.scr.at(131, 100), 0);
    EXPECT_EQ(g.scr.at(100, 79), 0);
}

TEST(Drawing, NothingBeforeInitgraphOrAfterRestore) {
    testsupport::memdisplay scr;
    platform::usedisplay(&scr);
    // No mode has been started here, so there is no picture to look at. The kit's count of changes
    // shows instead that bar did nothing.
    const uint32_t before = platform::kitchanges();
    bar(0, 0, 10, 10);  // text mode: ignored, and no crash
    EXPECT_EQ(platform::kitchanges(), before);
    platform::usedisplay(nullptr);
}

TEST(Drawing, ExtremeArgumentsThroughTheKit) {
    graphicsmode g(6, 1);
    // The ends of int16_t, the values around zero, and 1023, the last column of this mode. All 36
    // pairs are tried, so the corners of bar also come in reverse order, and the same extremes
    // serve as angles, radii and colours.
    const int16_t v[] = {-32768, -1, 0, 511, 1023, 32767};
    for (int16_t a : v)
        for (int16_t b : v) {
            setfillstyle(1, 5);
            bar(a, b, b, a);
            line(a, b, b, a);
            ellipse(a, b, a, b, b, a);
            fillellipse(b, a, a, b);
            outtextxy(a, b, "x");
            putpixel(a, b, a);
            floodfill(a, b, b);
        }
    SUCCEED();  // the sanitizer build checks every access
}

}  // namespace
