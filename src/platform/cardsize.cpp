/*
 * Decides which picture sizes the card can take and how coarse its pixels must be. blockfactor
 * tries holds on ever smaller cards, cardforsize turns the answer into a sizedcard, and
 * cardforoutput first brings an output's size into the accepted range. It is plain arithmetic with
 * no shared state.
 */
#include "platform/cardsize.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform {

bool holds(int32_t w, int32_t h) {
    constexpr int64_t most16 = std::numeric_limits<int16_t>::max();
    constexpr int64_t most32 = std::numeric_limits<int32_t>::max();
    if (w < 1 || h < 1 || w > most16 || h > most16) return false;
    // The card fit's products, with xasp = yasp = 10000.
    if (int64_t{w} * 90000 > most32 || int64_t{h} * 110000 > most32) return false;
    const int64_t maxx = w - 1;
    const int64_t maxy = h - 1;
    int64_t cardw = 0;
    int64_t cardh = 0;
    if (int64_t{w} * 9 >= int64_t{h} * 11) {
        cardh = maxy;
        cardw = maxy * 11 / 9;
    } else {
        cardw = maxx;
        cardh = maxx * 9 / 11;
    }
    if (cardw < 1 || cardh < 1) return false;  // the grid and the gratings divide by them
    // 7680 x 4320 gives cardw = 5278, and 8 * 5278 + 11 = 42235 fails. The margins may reach 32768
    // because their products are negative in the card, and 16 bits go down to -32768.
    return 8 * cardw + 11 <= most16 && 8 * cardh + 9 <= most16 &&  // disc, arc
           11 * (maxx - cardw) <= most16 + 1 &&                     // grid, first column
           9 * (maxy - cardh) <= most16 + 1 &&                      // grid, first row
           maxx + cardw <= most16;                                  // the card's right edge
}

bool sound(int32_t w, int32_t h) { return w >= smallestwidth && h >= smallestheight; }

bool accepted(int32_t w, int32_t h) {
    if (w < smallestwidth || h < smallestheight || w > largestside || h > largestside)
        return false;
    return int64_t{w} <= int64_t{h} * longestratio && int64_t{h} <= int64_t{w} * longestratio;
}

int32_t blockfactor(int32_t w, int32_t h) {
    if (w < 1 || h < 1) return 0;
    // k stops at the shorter side so that neither quotient becomes 0. 7680 x 4320 fails at 1 and
    // holds at 2, as 3840 x 2160.
    for (int32_t k = 1; k <= std::min(w, h); ++k)
        if (holds(w / k, h / k)) return k;
    return 0;
}

sizedcard cardforsize(int32_t w, int32_t h) { return {w, h, std::max(blockfactor(w, h), 1)}; }

sizedcard cardforoutput(int32_t w, int32_t h) {
    int32_t cw = std::clamp(w, smallestwidth, largestside);
    int32_t ch = std::clamp(h, smallestheight, largestside);
    // 16384 x 200 becomes 1600 x 200; at most one of these two cuts shrinks anything.
    cw = static_cast<int32_t>(std::min<int64_t>(cw, int64_t{ch} * longestratio));
    ch = static_cast<int32_t>(std::min<int64_t>(ch, int64_t{cw} * longestratio));
    return cardforsize(cw, ch);
}

}  // namespace platform
