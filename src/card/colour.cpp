// The colour bars, the palette ramp and the colour steps.
#include "card/card.h"
#include "geometry/metrics.h"
#include "platform/graphics.h"
#include "run/shared.h"

namespace {

// A preferred colour where the mode has it, else the fallback. Colours are passed on as
// chosen; the kit reduces what the mode lacks.
int16_t prefer(int16_t preferred, int16_t fallback) {
    return ncolors > preferred ? preferred : fallback;
}

}  // namespace

void colourbars() {
    const int16_t top = unity(7, 1);
    const int16_t bottom = unityb(8, 1);

    // Units 3 to 8 and 14 to 19, pass by pass; all of it before the middle group, since
    // a right edge and the next left edge can share a column and the later bar owns it.
    for (int16_t i = 0; i <= 4; i = static_cast<int16_t>(i + 1)) {
        const auto left3 = static_cast<int16_t>(i + 3);
        const auto half3 = static_cast<int16_t>(2 * i + 7);
        const auto right3 = static_cast<int16_t>(i + 4);
        const auto left14 = static_cast<int16_t>(i + 14);
        const auto half14 = static_cast<int16_t>(2 * i + 29);
        const auto right14 = static_cast<int16_t>(i + 15);

        setfillstyle(1, prefer(14, 3));
        bar(unitx(left3, 1), top, unitxr(half3, 2), bottom);
        setfillstyle(1, prefer(4, 2));
        bar(unitx(half3, 2), top, unitxr(right3, 1), bottom);
        setfillstyle(1, prefer(9, 1));
        bar(unitx(left14, 1), top, unitxr(half14, 2), bottom);
        setfillstyle(1, prefer(12, 2));
        bar(unitx(half14, 2), top, unitxr(right14, 1), bottom);
    }

    // Units 8 to 14.
    for (int16_t i = 0; i <= 5; i = static_cast<int16_t>(i + 1)) {
        const auto left = static_cast<int16_t>(i + 8);
        const auto half = static_cast<int16_t>(2 * i + 17);
        const auto right = static_cast<int16_t>(i + 9);

        setfillstyle(1, 1);
        bar(unitx(left, 1), top, unitxr(half, 2), bottom);
        setfillstyle(1, prefer(14, 3));
        bar(unitx(half, 2), top, unitxr(right, 1), bottom);
    }
}

void paletteramp() {
    // The drivers whose modes take every number up to 255 step through all of them; the
    // others stay within their own colours.
    const bool everynumber = graphdriver == drivercode::vga || graphdriver == drivercode::ibm8514;
    const int16_t mask = everynumber ? int16_t{255} : static_cast<int16_t>(ncolors - 1);
    const int16_t top = unity(10, 1);
    const int16_t bottom = unityb(11, 1);

    for (int16_t l = 0; l <= 255; l = static_cast<int16_t>(l + 1)) {
        // l rotated left by three bits within a byte, so neighbouring bars differ widely.
        const auto colour = static_cast<int16_t>(((l >> 5) | (l << 3)) & mask);
        setfillstyle(1, colour);
        bar(unitx(static_cast<int16_t>(16 * l + 768), 256), top,
            unitxr(static_cast<int16_t>(16 * l + 784), 256), bottom);
    }
}

void coloursteps() {
    // h bars of 24/h units from unit -1 to unit 23; one that starts left of the card is
    // moved to the screen's left edge, one that ends right of it runs to the right edge,
    // so both bands cover the full width.
    const auto h = static_cast<int16_t>(ncolors / 2);

    for (int16_t i = 0; i < h; i = static_cast<int16_t>(i + 1)) {
        int16_t left = unitx(static_cast<int16_t>(24 * i - h), h);
        if (left < static_cast<int16_t>(static_cast<int16_t>(maxx - cardw) / 2)) left = 0;
        int16_t right = unitxr(static_cast<int16_t>(24 * (i + 1) - h), h);
        if (right > static_cast<int16_t>(static_cast<int16_t>(maxx + cardw) / 2)) right = maxx;

        setfillstyle(1, static_cast<int16_t>(ncolors - 1 - i));
        bar(left, unity(4, 1), right, unityb(6, 1));
        setfillstyle(1, static_cast<int16_t>(h - 1 - i));
        bar(left, unity(12, 1), right, unityb(14, 1));
    }
}
