// The sizes the card can be drawn at besides the classic modes' own (--size, --native).
//
// The card's arithmetic is 16-bit, and at a size of its own every pixel is square
// (getaspectratio reports 10000 and 10000), so the card fit gives a card of 11:9: the
// full height in a wide picture (cardh = H - 1, cardw = (H - 1) * 11 / 9), the full width
// in a tall one (cardw = W - 1, cardh = (W - 1) * 9 / 11). The expressions of the card
// that can leave 16 bits at large sizes are:
//   - the disc's radii and the step row's arc, 8 * cardw + 11 and 8 * cardh + 9: cardw
//     and cardh at most 4094;
//   - the grid's first column and row, -11 * (maxx - cardw) and -9 * (maxy - cardh): the
//     margins beside the card at most 2978 pixels in all across, 3640 down;
//   - the card's right edge, maxx + cardw, and the card fit's 32-bit products, W * 90000
//     and H * 110000, which bind only beyond the largest accepted size.
// Everything else the card forms stays far inside 16 bits up to 16384 x 16384. Where
// these hold (`holds`) every card pixel is one picture pixel: 5120 x 2880 and 2880 x 5120
// hold, 7680 x 4320 does not. Above, the card is drawn at W/k x H/k for the smallest
// whole k that holds, and each of its pixels becomes a k x k block of the picture.
//
// The card is sound (`sound`) from 218 x 180 up: no divisor is zero, no unit is empty,
// every caption letter lies between the grid lines of its unit column, the clock's
// digits fit the clock window's band of unit row 3 with the three fields apart, and the
// grating labels fit their band. Below, one of those gives way.
//
// An accepted size is one whose card at its block factor is sound: both sides from the
// smallest sound size up to 16384, neither side more than 8 times the other. (Every such
// size has a block factor at which the card both holds and stays sound; far wider or
// taller pictures, 16384 x 200 say, have none.)
#pragma once

#include <cstdint>

namespace platform {

constexpr int32_t smallestwidth = 218;
constexpr int32_t smallestheight = 180;
constexpr int32_t largestside = 16384;
constexpr int32_t longestratio = 8;  // the longer side at most this many times the shorter

// The size range as the messages, the help text and the manual page name it.
constexpr const char* sizerange =
    "WIDTHxHEIGHT from 218x180 to 16384x16384, neither side more than 8 times the other";

// Whether the card's arithmetic holds for a card of w x h square pixels.
bool holds(int32_t w, int32_t h);

// Whether the card of w x h square pixels is sound (see above).
bool sound(int32_t w, int32_t h);

// Whether w x h is an accepted size for --size.
bool accepted(int32_t w, int32_t h);

// The smallest whole k at which the card at w/k x h/k holds; 0 when there is none.
int32_t blockfactor(int32_t w, int32_t h);

// A picture of its own size: `width` x `height` pixels, drawn as a card of
// width/block x height/block whose pixels are each block x block.
struct sizedcard {
    int32_t width = 0;
    int32_t height = 0;
    int32_t block = 1;
};

// The picture for an accepted size.
sizedcard cardforsize(int32_t w, int32_t h);

// The picture for an output of w x h device pixels (--native): the output itself when it
// is an accepted size; else the largest accepted size within it, or, for an output
// smaller than the smallest sound size, that size.
sizedcard cardforoutput(int32_t w, int32_t h);

}  // namespace platform
