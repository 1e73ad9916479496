#include "platform/placement.h"

#include <algorithm>

namespace platform {
namespace {

// n / d rounded to the nearest integer, halves up; n >= 0, d > 0.
int64_t rounded(int64_t n, int64_t d) { return (2 * n + d) / (2 * d); }

}  // namespace

placement place(const modeinfo& mode, int32_t outw, int32_t outh) {
    placement p;
    if (outw <= 0 || outh <= 0 || mode.width <= 0 || mode.height <= 0 || mode.xasp <= 0 ||
        mode.yasp <= 0)
        return p;
    // The physical width and height of the emulated screen, in units of 1/10000 pixel.
    const int64_t pw = int64_t{mode.width} * mode.xasp;
    const int64_t ph = int64_t{mode.height} * mode.yasp;
    int64_t w = outw;
    int64_t h = outh;
    if (int64_t{outw} * ph >= int64_t{outh} * pw)
        w = std::clamp<int64_t>(rounded(int64_t{outh} * pw, ph), 1, outw);  // bars left and right
    else
        h = std::clamp<int64_t>(rounded(int64_t{outw} * ph, pw), 1, outh);  // bars above and below
    p.w = static_cast<int32_t>(w);
    p.h = static_cast<int32_t>(h);
    p.x = (outw - p.w) / 2;
    p.y = (outh - p.h) / 2;
    p.factorx = std::max<int32_t>(1, p.w / mode.width);
    p.factory = std::max<int32_t>(1, p.h / mode.height);
    p.smooth = p.w != p.factorx * mode.width || p.h != p.factory * mode.height;
    return p;
}

}  // namespace platform
