// The centre split, the centre box and the driver caption.
#include "card/centre.h"

#include "card/card.h"
#include "geometry/metrics.h"
#include "platform/graphics.h"
#include "run/shared.h"
#include "select/tables.h"

char captionchar[2] = {' ', '\0'};

void centresplit() {
    setfillstyle(1, 0);
    bar(unitx(3, 1), midy, unitxr(8, 1), unityb(10, 1));   // left box, lower half
    bar(unitx(14, 1), unity(8, 1), unitxr(19, 1), halfy);  // right box, upper half

    // The white lines go in before the white halves and the black ones after, so each
    // line shows only across the half of the other colour.
    setcolor(15);
    line(unitx(3, 1), unity(10, 1), unitx(8, 1), midy);
    line(unitx(14, 1), midy, unitx(19, 1), unity(8, 1));

    setfillstyle(1, 15);
    bar(unitx(3, 1), unity(8, 1), unitxr(8, 1), halfy);     // left box, upper half
    bar(unitx(14, 1), midy, unitxr(19, 1), unityb(10, 1));  // right box, lower half

    setcolor(0);
    line(unitx(3, 1), unity(8, 1), unitx(8, 1), midy);
    line(unitx(14, 1), midy, unitx(19, 1), unity(10, 1));
}

void centrebox() {
    setcolor(15);  // also the colour the border and the caption draw in
    setfillstyle(1, bgcolor);
    bar(unitx(8, 1), unity(8, 1), unitxr(14, 1), unityb(10, 1));
    line(unitx(10, 1), midy, unitx(12, 1), midy);
    line(midx, unity(8, 1), midx, unity(10, 1));
    line(unitx(10, 1), unity(8, 1), unitx(10, 1), unity(10, 1));
    line(unitx(12, 1), unity(8, 1), unitx(12, 1), unity(10, 1));
    putpixel(unitx(9, 1), midy, 15);
    putpixel(unitx(13, 1), midy, 15);
}

void drivercaption() {
    const char* name = nullptr;
    for (const driverrow& row : drivertable) {
        if (row.driver == graphdriver) {
            name = row.name;
            break;
        }
    }
    if (name == nullptr) return;  // a driver the table does not name goes without caption

    // One letter per unit, each centred on the middle of its unit column of the top row,
    // so the spacing follows the card rather than the font.
    for (int16_t j = 0; name[j] != '\0'; j = static_cast<int16_t>(j + 1)) {
        captionchar[0] = name[j];
        outtextxy(static_cast<int16_t>(unitx(static_cast<int16_t>(2 * j + 9), 2) - halfcharh),
                  static_cast<int16_t>(unity(1, 2) - halfcharh), captionchar);
    }
}
