/*
 * Checks the globals that describe the screen, the card fitted to it and the text scale, and the
 * functions that turn card units into pixels. The mode tests construct a graphicsmode and compare
 * the globals or mapped units with expected numbers. The card fit tests open no mode: they write
 * the screen globals through screenof, which reruns cardfit, on shapes chosen to reach a branch or
 * a clamp. All of this is global state, so each setup must precede its checks.
 */
#include "geometry/metrics.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/screen.h"

namespace {

struct fit {
    const char* names;  // modes that share the row, by mode-table name
    // These are wide fits: cardh equals maxy, and cardw is cardh * 11 * 10000 / (9 * xasp)
    // truncated, so 349 rows at xasp 7750 come to 550.4 and give 550.
    int16_t maxx, maxy, xasp, cardw, cardh, textscale;
};

// What every mode of the kit reports and the card it gets (all wide fits, yasp 10000).
constexpr fit fits[] = {
    {"CGAC0 CGAC1 CGAC2 CGAC3 MCGAC0 MCGAC1 MCGAC2 MCGAC3 ATT400C0 ATT400C1 ATT400C2 ATT400C3",
     319, 199, 8333, 291, 199, 1},
    {"CGAHI MCGAMED ATT400MED", 639, 199, 4167, 583, 199, 1},
    {"EGALO EGA64LO VGALO", 639, 199, 4500, 540, 199, 1},
    {"EGAHI EGA64HI EGAMONOHI VGAMED", 639, 349, 7750, 550, 349, 1},
    {"ATT400HI", 639, 399, 8750, 557, 399, 1},
    {"VGAHI MCGAHI IBM8514LO", 639, 479, 10000, 585, 479, 1},
    {"HGCHI", 719, 347, 7500, 565, 347, 1},
    {"PC3270HI", 719, 349, 6481, 658, 349, 1},
    {"IBM8514HI", 1023, 767, 10000, 937, 767, 2},
};

const fit* fitfor(const char* name) {
    for (const fit& f : fits) {
        const char* p = std::strstr(f.names, name);
        while (p != nullptr) {
            const size_t n = std::strlen(name);
            // Only a whole word counts: "CGAHI" inside "MCGAHI" is rejected because an M precedes
            // it. Testing for the start of the row first keeps p[-1] from reading before the
            // string.
            if ((p == f.names || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return &f;
            p = std::strstr(p + 1, name);
        }
    }
    return nullptr;
}

TEST(MetricsStep, EveryModeGetsItsFit) {
    for (const auto& m : testsupport::allmodes()) {
        SCOPED_TRACE(m.name);
        const fit* f = fitfor(m.name);
        // Stops here for a mode without a row, since f is dereferenced below.
        ASSERT_NE(f, nullptr);
        testsupport::graphicsmode g(m.code, m.mode);
        EXPECT_EQ(maxx, f->maxx);
        EXPECT_EQ(maxy, f->maxy);
        EXPECT_EQ(xasp, f->xasp);
        EXPECT_EQ(yasp, 10000);
        EXPECT_EQ(cardw, f->cardw);
        EXPECT_EQ(cardh, f->cardh);
        EXPECT_EQ(textscale, f->textscale);
        EXPECT_EQ(halfcharh, 4 * f->textscale);
        EXPECT_EQ(charw, 8 * f->textscale);
        EXPECT_EQ(bgcolor, ncolors > 8 ? 8 : 0);
        EXPECT_EQ(halfy, midy - 1);  // every mode has an even height
    }
}

TEST(MetricsStep, BackgroundIsGreyOnlyAboveEightColours) {
    struct {
        int16_t code, mode, colours, bg;
    } cases[] = {{9, 2, 16, 8}, {6, 1, 256, 8}, {1, 0, 4, 0}, {7, 0, 2, 0}, {4, 1, 4, 0}};
    for (const auto& c : cases) {
        testsupport::graphicsmode g(c.code, c.mode);
        EXPECT_EQ(ncolors, c.colours);
        EXPECT_EQ(bgcolor, c.bg);
    }
}

// The unitx values agree with (11 * (maxx - cardw) + cardw * n + 11) / 22. With cardw 585, unit 11
// is exactly 7040 / 22 = 320 and unitxr gives 319; unit 0 is 605 / 22 = 27.5 and both give 27.
TEST(UnitMapping, SquarePixels640x480) {
    testsupport::graphicsmode g(9, 2);
    EXPECT_EQ(midx, 320);
    EXPECT_EQ(midy, 240);
    EXPECT_EQ(halfy, 239);
    struct {
        int16_t (*map)(int16_t, int16_t);
        int16_t n, d, want;
    } cases[] = {
        {unitx, 0, 1, 27},   {unitxr, 0, 1, 27},   {unitx, 11, 1, 320}, {unitxr, 11, 1, 319},
        {unitx, 22, 1, 612}, {unity, 9, 1, 240},   {unityb, 9, 1, 239}, {unity, 18, 1, 479},
        {unitx, -1, 1, 0},  // numerator 20: truncates to 0
    };
    for (const auto& c : cases) EXPECT_EQ(c.map(c.n, c.d), c.want) << c.n << "/" << c.d;
}

TEST(UnitMapping, Pixels640x350) {
    testsupport::graphicsmode g(9, 1);
    EXPECT_EQ(unitx(0, 1), 45);
    EXPECT_EQ(unitxr(0, 1), 44);
    EXPECT_EQ(unitx(22, 1), 595);
    EXPECT_EQ(unitxr(22, 1), 594);
    EXPECT_EQ(unity(3, 2), 29);
    EXPECT_EQ(unityb(5, 2), 48);
}

TEST(UnitMapping, TruncatesTowardZeroLeftOfTheScreen) {
    testsupport::graphicsmode g(8, 5);  // 640 x 400, xasp 8750, cardw 557
    // The numerator below depends on this width: 11 * (639 - 557) + 11 - 2 * 557 = -201.
    ASSERT_EQ(cardw, 557);
    EXPECT_EQ(unitx(-2, 1), -9);  // -201 / 22, not -10
}

// Sets the screen the card fit works from, without a mode of the kit.
void screenof(int16_t mx, int16_t my, int16_t xa, int16_t ya) {
    maxx = mx;
    maxy = my;
    sizex = static_cast<int16_t>(mx + 1);
    sizey = static_cast<int16_t>(my + 1);
    xasp = xa;
    yasp = ya;
    // Runs last because it works from the globals set above; midx, midy and halfy keep their
    // earlier values.
    cardfit();
}

TEST(CardFit, TallScreenFitsTheWidth) {
    screenof(639, 479, 7000, 10000);  // 40,320,000 < 52,800,000: tall
    EXPECT_EQ(cardw, 639);
    EXPECT_EQ(cardh, 365);
    EXPECT_EQ(unity(0, 1), 57);
    EXPECT_EQ(unity(9, 1), 240);
    EXPECT_EQ(unity(18, 1), 422);
}

// At equality, 1100 * 9 = 900 * 11, cardw tells the branches apart: a tall fit would give the full
// 1099, while cardh is 899 either way.
TEST(CardFit, ExactlyElevenByNineIsWide) {
    screenof(1099, 899, 10000, 10000);  // 1100 x 900
    EXPECT_EQ(cardh, 899);
    EXPECT_EQ(cardw, 1098);  // 899 * 11 / 9, truncated
}

TEST(CardFit, TextScaleClamps) {
    screenof(319, 199, 8333, 10000);  // both quotients 0
    EXPECT_EQ(textscale, 1);
    // A card 3872 x 2376 (a tall fit) gives 11 from both quotients.
    screenof(3872, 2999, 7500, 10000);
    // The tall fit gives 3872 * 9 / 11 * 7500 / 10000 = 2376; the clamp is reached only if the
    // card has this size.
    ASSERT_EQ(cardh, 2376);
    ASSERT_EQ(cardw, 3872);
    EXPECT_EQ(textscale, 10);
    EXPECT_EQ(charw, 80);
    EXPECT_EQ(halfcharh, 40);
}

}  // namespace
