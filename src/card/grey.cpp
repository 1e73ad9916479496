// The grey wedge and the step row.
#include "card/grey.h"

#include "card/card.h"
#include "geometry/metrics.h"
#include "platform/graphics.h"

const uint8_t greypatterns[16][8] = {
    {0x00, 0x44, 0x00, 0x00, 0x00, 0x44, 0x00, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
    {0x88, 0x22, 0x44, 0x00, 0x88, 0x22, 0x44, 0x00},
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00},
    {0xAA, 0x00, 0x55, 0x88, 0xAA, 0x00, 0x55, 0x88},
    {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11},
    {0x99, 0x22, 0x55, 0xAA, 0x99, 0x22, 0x55, 0xAA},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0x66, 0xDD, 0xAA, 0x55, 0x66, 0xDD, 0xAA, 0x55},
    {0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55, 0xEE},
    {0x55, 0xFF, 0xAA, 0x77, 0x55, 0xFF, 0xAA, 0x77},
    {0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF},
    {0x77, 0xDD, 0xBB, 0xFF, 0x77, 0xDD, 0xBB, 0xFF},
    {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF},
    {0xFF, 0xBB, 0xFF, 0xFF, 0xFF, 0xBB, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

void greywedge() {
    const int16_t top = unity(6, 1);
    const int16_t bottom = unityb(7, 1);
    setfillstyle(1, 0);
    bar(0, top, maxx, bottom);
    // Patches of 18/16 unit from unit 2 to unit 20. Below 16 colours the kit refuses the
    // white pattern and every patch is drawn in the black fill above.
    for (int16_t k = 0; k < 16; k = static_cast<int16_t>(k + 1)) {
        setfillpattern(greypatterns[k], 15);
        bar(unitx(static_cast<int16_t>(18 * k + 32), 16), top,
            unitxr(static_cast<int16_t>(18 * k + 50), 16), bottom);
    }
}

void steprow() {
    const int16_t t = unity(14, 1);
    const int16_t b = unityb(15, 1);
    const int16_t cardleft = static_cast<int16_t>(static_cast<int16_t>(sizex - cardw) / 2);
    const int16_t cardright = static_cast<int16_t>(static_cast<int16_t>(maxx + cardw) / 2);

    setfillstyle(1, 15);
    bar(0, t, cardleft, b);
    bar(cardright, t, maxx, b);
    bar(unitx(4, 1), t, unitxr(5, 1), b);
    bar(unitx(17, 1), t, unitxr(18, 1), b);
    setfillstyle(1, 0);
    bar(cardleft, t, unitxr(4, 1), b);
    bar(unitx(18, 1), t, cardright, b);
    for (int16_t i = 0; i < 11; i = static_cast<int16_t>(i + 2))
        bar(unitx(static_cast<int16_t>(i + 6), 1), t, unitxr(static_cast<int16_t>(i + 7), 1), b);

    // The row's lower boundary again, across the whole width (the bars may have covered
    // the grid line there): it closes both fills below. Drawn in the colour the grating
    // row left, 15.
    line(0, unity(15, 1), maxx, unity(15, 1));
    // Column 5's corner outside the disc, still in the background colour, becomes black.
    floodfill(static_cast<int16_t>(unitx(5, 1) + 1), static_cast<int16_t>(b - 1), 15);
    // The black square of column 16 has no white between its parts inside and outside
    // the disc; an arc on the disc's edge gives the second fill its border.
    ellipse(midx, midy, 312, 319, static_cast<int16_t>(static_cast<int16_t>(8 * cardw + 11) / 22),
            static_cast<int16_t>(static_cast<int16_t>(8 * cardh + 9) / 18));
    setfillstyle(1, 15);
    floodfill(static_cast<int16_t>(unitxr(17, 1) - 1), static_cast<int16_t>(b - 1), 15);
}
