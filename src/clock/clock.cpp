#include "clock/clock.h"

#include "geometry/metrics.h"
#include "platform/bios.h"
#include "platform/graphics.h"

char clockdigits[3] = {'0', '0', '\0'};

void clockfield(int16_t x, int16_t top, int16_t bottom, int16_t value) {
    clockdigits[0] = static_cast<char>(48 + value / 10);
    clockdigits[1] = static_cast<char>(48 + value % 10);
    // Blank two character widths, then the digits, centred in the field's height.
    bar(static_cast<int16_t>(x - charw), top, static_cast<int16_t>(x + charw), bottom);
    outtextxy(static_cast<int16_t>(x - charw),
              static_cast<int16_t>(static_cast<int16_t>(top + bottom + 1) / 2 - halfcharh),
              clockdigits);
}

int16_t clockstep() {
    setfillstyle(1, bgcolor);
    setcolor(15);

    // One pixel inside unit row 3, so the window's edges stay.
    const auto top = static_cast<int16_t>(unity(3, 1) + 1);
    const auto bottom = static_cast<int16_t>(unityb(4, 1) - 1);
    // No field can show 99, so the first pass draws all three.
    int16_t lasthour = 99;
    int16_t lastminute = 99;
    int16_t lastsecond = 99;

    // Look for a key before every pass, the first included: a key typed while the card
    // was drawn ends the clock before it shows anything.
    while (bioskey(1) == 0) {
        if (graphresized() != 0) return 1;  // the whole card again, at the new size
        timeofday now{};
        gettime(&now);
        const int16_t hour = now.hour;
        const int16_t minute = now.minute;
        const int16_t second = now.second;
        if (hour != lasthour) clockfield(midx, top, bottom, hour);
        if (minute != lastminute) clockfield(unitx(13, 1), top, bottom, minute);
        if (second != lastsecond) clockfield(unitx(15, 1), top, bottom, second);
        lasthour = hour;
        lastminute = minute;
        lastsecond = second;
    }
    bioskey(0);  // only the key that ended the clock; any later ones stay waiting
    return 0;
}
