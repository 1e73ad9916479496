// The background, the disc, the disc windows, the grid and the border.
#include "card/card.h"
#include "geometry/metrics.h"
#include "platform/graphics.h"

void background() {
    setfillstyle(1, bgcolor);
    bar(0, 0, maxx, maxy);
}

void disc() {
    setcolor(0);
    setfillstyle(1, 15);
    // Eight units, rounded to the nearest pixel, halves upward (16-bit arithmetic).
    fillellipse(midx, midy, static_cast<int16_t>(static_cast<int16_t>(8 * cardw + 11) / 22),
                static_cast<int16_t>(static_cast<int16_t>(8 * cardh + 9) / 18));
}

void discwindows() {
    setfillstyle(1, bgcolor);
    bar(unitx(6, 1), unity(3, 1), unitxr(16, 1), unityb(4, 1));   // the clock's band
    bar(unitx(9, 1), unity(3, 2), unitxr(13, 1), unityb(5, 2));   // near the top
    bar(unitx(9, 1), unity(31, 2), unitxr(13, 1), unityb(33, 2)); // near the bottom
}

void grid() {
    setcolor(15);
    // Start far enough left (above) that the first line lands at or right of column 0
    // (row 0); the loop ends with one line wholly past the screen, which draws nothing.
    const int16_t s = static_cast<int16_t>(static_cast<int16_t>(-11 * (maxx - cardw)) / cardw);
    int16_t x = 0;
    for (int16_t n = s;; n = static_cast<int16_t>(n + 1)) {
        x = unitx(n, 1);
        line(x, 0, x, maxy);
        if (x > maxx) break;
    }
    const int16_t t = static_cast<int16_t>(static_cast<int16_t>(-9 * (maxy - cardh)) / cardh);
    int16_t y = 0;
    for (int16_t m = t;; m = static_cast<int16_t>(m + 1)) {
        y = unity(m, 1);
        line(0, y, maxx, y);
        if (y > maxy) break;
    }
}

void border() {
    line(0, 0, maxx, 0);
    line(maxx, 0, maxx, maxy);
    line(maxx, maxy, 0, maxy);
    line(0, maxy, 0, 0);
}
