// The card metrics and the unit mapping.
//
// The card is 22 units across and 18 down, every unit physically square, centred on the
// screen. The metrics are written once, right after graphics starts, and only read
// afterwards. A unit position is n/d units (d >= 1): horizontally 0 is the card's left
// edge, 11 its centre and 22 its right edge; vertically 0, 9 and 18.
#pragma once

#include <cstdint>

extern int16_t ncolors;    // number of colours of the mode
extern int16_t bgcolor;    // the card's background: 8 (dark grey) above 8 colours, else 0
extern int16_t maxx;       // largest x
extern int16_t maxy;       // largest y
extern int16_t sizex;      // screen width
extern int16_t sizey;      // screen height
extern int16_t midx;       // column of the card's centre
extern int16_t midy;       // row of the card's centre, first row of the lower half
extern int16_t halfy;      // last row of the upper half
extern int16_t xasp;       // pixel aspect pair: a pixel is xasp wide for yasp high
extern int16_t yasp;
extern int16_t cardw;      // card width in pixels (22 units)
extern int16_t cardh;      // card height in pixels (18 units)
extern int16_t textscale;  // text magnification, 1 to 10
extern int16_t halfcharh;  // half the height of a character cell
extern int16_t charw;      // width of a character cell

// Reads the mode from the graphics kit, fits the card and sets the text and line style.
void metricsstep();

// The card fit alone: cardw, cardh, textscale, halfcharh and charw from the screen's
// sizes and aspect (part of the metrics step).
void cardfit();

// x of the column in which position n/d falls (left edges, line ends, points).
int16_t unitx(int16_t n, int16_t d);
// The same position half a pixel further left: the last column of an area ending at n/d.
int16_t unitxr(int16_t n, int16_t d);
// y of the row in which position n/d falls (top edges, line ends, points).
int16_t unity(int16_t n, int16_t d);
// The same position half a pixel further up: the last row of an area ending at n/d.
int16_t unityb(int16_t n, int16_t d);
