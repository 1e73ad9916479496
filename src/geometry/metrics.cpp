#include "geometry/metrics.h"

#include "platform/graphics.h"

int16_t ncolors;
int16_t bgcolor;
int16_t maxx;
int16_t maxy;
int16_t sizex;
int16_t sizey;
int16_t midx;
int16_t midy;
int16_t halfy;
int16_t xasp;
int16_t yasp;
int16_t cardw;
int16_t cardh;
int16_t textscale;
int16_t halfcharh;
int16_t charw;

namespace {

// The low 16 bits of a 32-bit value, read as signed: what a 16-bit store keeps.
int16_t low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

// A 32-bit signed result as a 32-bit machine keeps it: the low 32 bits of the exact one.
int32_t wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v & 0xFFFFFFFF)); }

// (k * size - (k - n) * extent) / (2 * k) with 32-bit products and differences, truncating
// toward zero, where k is the half-card in units (11 or 9) times d. Every position the
// card uses (d up to 256) stays far inside 32 bits; wider ones wrap as they would there.
int16_t mapunit(int16_t n, int16_t d, int32_t half, int16_t size, int16_t extent) {
    const int32_t k = wrap32(int64_t{half} * d);
    const int32_t numerator =
        wrap32(int64_t{wrap32(int64_t{k} * size)} -
               int64_t{wrap32(int64_t{wrap32(int64_t{k} - n)} * extent)});
    const int32_t denominator = wrap32(int64_t{k} * 2);
    return low16(static_cast<int32_t>(int64_t{numerator} / denominator));
}

}  // namespace

void metricsstep() {
    ncolors = static_cast<int16_t>(getmaxcolor() + 1);
    bgcolor = ncolors > 8 ? int16_t{8} : int16_t{0};
    maxx = getmaxx();
    sizex = static_cast<int16_t>(maxx + 1);
    midx = static_cast<int16_t>(sizex / 2);
    maxy = getmaxy();
    sizey = static_cast<int16_t>(maxy + 1);
    halfy = static_cast<int16_t>(maxy / 2);
    midy = static_cast<int16_t>(sizey / 2);
    getaspectratio(&xasp, &yasp);
    cardfit();
    settextstyle(0, 0, textscale);
    setlinestyle(0, 0, 1);
}

void cardfit() {
    // Wide when the screen is physically at least 11:9 (screen sizes compared); the card's
    // own extent comes from the largest coordinates.
    // (Widened with static_cast: cppcheck 2.10 gives up on this function, "cyclic reverse
    // analysis", when the widening is written int32_t{...}.)
    const int32_t xaspect = static_cast<int32_t>(xasp);
    const int32_t yaspect = static_cast<int32_t>(yasp);
    const int32_t a = static_cast<int32_t>(sizex) * xaspect * 9;
    const int32_t b = static_cast<int32_t>(sizey) * yaspect * 11;
    if (a >= b) {
        cardh = maxy;
        cardw = low16((static_cast<int32_t>(maxy) * yaspect * 11) / (xaspect * 9));
    } else {
        cardw = maxx;
        cardh = low16((static_cast<int32_t>(maxx) * xaspect * 9) / (yaspect * 11));
    }

    // Each step of magnification needs 12 pixels of unit height and 16 of unit width.
    textscale = static_cast<int16_t>(cardh / 216);
    if (cardw / 352 < textscale) textscale = static_cast<int16_t>(cardw / 352);
    if (textscale < 1)
        textscale = 1;
    else if (textscale > 10)
        textscale = 10;
    halfcharh = static_cast<int16_t>(4 * textscale);
    charw = static_cast<int16_t>(8 * textscale);
}

int16_t unitx(int16_t n, int16_t d) { return mapunit(n, d, 11, sizex, cardw); }
int16_t unitxr(int16_t n, int16_t d) { return mapunit(n, d, 11, maxx, cardw); }
int16_t unity(int16_t n, int16_t d) { return mapunit(n, d, 9, sizey, cardh); }
int16_t unityb(int16_t n, int16_t d) { return mapunit(n, d, 9, maxy, cardh); }
