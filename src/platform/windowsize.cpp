/*
 * Tries whole multiples of the mode's width, largest first, and falls back on place() when none
 * fits.
 */
#include "platform/windowsize.h"

#include <algorithm>

#include "platform/placement.h"

namespace platform {

windowshape windowsize(const modeinfo& mode, int32_t maxw, int32_t maxh) {
    const int64_t pw = int64_t{mode.width} * mode.xasp;
    const int64_t ph = int64_t{mode.height} * mode.yasp;
    for (int64_t k = 8; k >= 1; --k) {
        const int64_t w = k * mode.width;
        // Adding pw rounds to nearest: 320 x 200 with xasp 5, yasp 6 gives 769600 / 3200 = 240.
        const int64_t h = (2 * w * ph + pw) / (2 * pw);
        if (w <= maxw && h <= maxh) return {static_cast<int32_t>(w), static_cast<int32_t>(h)};
    }
    const placement p = place(mode, std::max(maxw, 1), std::max(maxh, 1));
    return {std::max(p.w, 1), std::max(p.h, 1)};
}

}  // namespace platform
