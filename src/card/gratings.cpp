// Gratings, the grating row and the corner badges.
#include "card/gratings.h"

#include "card/card.h"
#include "geometry/metrics.h"
#include "platform/graphics.h"

void grating(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fineness) {
    setfillstyle(1, 0);
    bar(x1, y1, x2, y2);
    // Stripe edges are fractions of the card width with a denominator of 220 * fineness;
    // the products pass 16 bits, so the edges are worked out in 32 bits and only the low
    // half of each quotient is kept.
    const int32_t l = int32_t{220} * int32_t{fineness};
    const int16_t width = static_cast<int16_t>(x2 - x1);
    const int16_t n =
        static_cast<int16_t>((int32_t{width} * int32_t{fineness} * 110) / int32_t{cardw});
    setfillstyle(1, 15);
    for (int16_t i = 1; i < n; i = static_cast<int16_t>(i + 2)) {
        // Stripe i covers x1 + (2i + 1)s .. x1 + (2i + 2)s: the end rounded down, the
        // start rounded up. When no whole pixel lies between them, left is right + 1 and
        // the bar fills both columns.
        int16_t right =
            static_cast<int16_t>((int32_t{x1} * l + int32_t{cardw} * (2 * int32_t{i} + 2)) / l);
        if (right > x2) right = x2;
        const int16_t left = static_cast<int16_t>(
            (int32_t{x1} * l + int32_t{cardw} * (2 * int32_t{i} + 1) + l - 1) / l);
        bar(left, y1, right, y2);
    }
}

void badge(int16_t X, int16_t Y) {
    const int16_t l = unitx(static_cast<int16_t>(X - 1), 1);
    const int16_t t = unity(static_cast<int16_t>(Y - 1), 1);
    const int16_t r = unitxr(static_cast<int16_t>(X + 1), 1);
    const int16_t b = unityb(static_cast<int16_t>(Y + 1), 1);
    const int16_t cx = unitx(X, 1);
    const int16_t cy = unity(Y, 1);

    setcolor(0);
    setfillstyle(1, 15);
    // Two units, rounded to the nearest pixel, halves upward (16-bit arithmetic).
    fillellipse(cx, cy, static_cast<int16_t>(static_cast<int16_t>(2 * cardw + 11) / 22),
                static_cast<int16_t>(static_cast<int16_t>(2 * cardh + 9) / 18));
    setfillstyle(1, 0);
    bar(l, t, r, b);
    setcolor(15);
    line(cx, t, cx, b);
    line(l, cy, unitx(static_cast<int16_t>(X + 1), 1), cy);
    // The gratings black out their own boxes, so only the middle third of the cross stays.
    setcolor(0);
    const int16_t labelx = static_cast<int16_t>(l - charw - 1);
    outtextxy(labelx, static_cast<int16_t>(unity(static_cast<int16_t>(2 * Y - 1), 2) - halfcharh),
              "3");
    grating(l, t, r, unityb(static_cast<int16_t>(3 * Y - 1), 3), 3);
    outtextxy(labelx, static_cast<int16_t>(unity(static_cast<int16_t>(2 * Y + 1), 2) - halfcharh),
              "4");
    grating(l, unity(static_cast<int16_t>(3 * Y + 1), 3), r, b, 4);
}

namespace {

// One label and its grating. A left-hand pair stands at its grating's right end, a
// right-hand pair at its left end.
struct gratingpair {
    int16_t (*anchor)(int16_t, int16_t);  // unitx for a right-hand pair, unitxr for a left
    int16_t an, ad;                       // the anchor's unit position
    bool labelfirst;                      // label right of the anchor, grating after it
    int16_t (*outer)(int16_t, int16_t);   // the grating's far edge; nullptr: screen edge
    int16_t on, od;
    const char* label;
    int16_t fineness;
};

constexpr gratingpair gratingpairs[] = {
    {unitx, 47, 5, true, unitxr, 63, 5, "5", 5}, {unitxr, 47, 5, false, unitx, 31, 5, "4", 4},
    {unitx, 63, 5, true, unitxr, 79, 5, "4", 4}, {unitxr, 31, 5, false, unitx, 3, 1, "3", 3},
    {unitx, 79, 5, true, unitxr, 19, 1, "3", 3}, {unitxr, 3, 1, false, nullptr, 0, 1, "2", 2},
    {unitx, 19, 1, true, nullptr, 0, 1, "2", 2},
};

}  // namespace

void gratingrow() {
    const int16_t t = unity(11, 1);
    const int16_t b = unityb(12, 1);
    const int16_t ty = static_cast<int16_t>(static_cast<int16_t>(t + b + 1) / 2 - halfcharh);
    setfillstyle(1, 0);
    bar(0, t, maxx, b);
    for (const gratingpair& g : gratingpairs) {
        const int16_t p = g.anchor(g.an, g.ad);
        setcolor(15);
        if (g.labelfirst) {
            outtextxy(static_cast<int16_t>(p + 1), ty, g.label);
            const int16_t x2 = g.outer != nullptr ? g.outer(g.on, g.od) : maxx;
            grating(static_cast<int16_t>(p + charw + 2), t, x2, b, g.fineness);
        } else {
            outtextxy(static_cast<int16_t>(p - charw - 1), ty, g.label);
            const int16_t x1 = g.outer != nullptr ? g.outer(g.on, g.od) : int16_t{0};
            grating(x1, t, static_cast<int16_t>(p - charw - 2), b, g.fineness);
        }
    }
}

void cornerbadges() {
    badge(2, 2);
    badge(2, 16);
    badge(20, 2);
    badge(20, 16);
}
