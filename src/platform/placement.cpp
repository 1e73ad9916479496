#include "platform/placement.h"

#include <algorithm>

namespace platform {
namespace {

// n / d rounded to the nearest integer, halves up; n >= 0, d > 0.
int64_t rounded(int64_t n, int64_t d) { return (2 * n + d) / (2 * d); }

// The largest whole factors that fit `mode` in p's rectangle, and whether a filter must
// take them the rest of the way.
void magnify(placement& p, const modeinfo& mode) {
    p.factorx = std::max<int32_t>(1, p.w / mode.width);
    p.factory = std::max<int32_t>(1, p.h / mode.height);
    p.smooth = p.w != p.factorx * mode.width || p.h != p.factory * mode.height;
}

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
    magnify(p, mode);
    return p;
}

placement placeinteger(const modeinfo& mode, int32_t outw, int32_t outh) {
    placement p;
    if (outw <= 0 || outh <= 0 || mode.width <= 0 || mode.height <= 0 || mode.xasp <= 0 ||
        mode.yasp <= 0)
        return p;
    // Factors fx, fy show the mode fx * yasp / (fy * xasp) times as wide, for its height,
    // as it is physically: the closer that is to 1, either way, the better.
    int64_t bestx = 1;
    int64_t besty = 1;
    auto closer = [&](int64_t fx, int64_t fy) {
        const int64_t a = fx * mode.yasp;
        const int64_t b = fy * mode.xasp;
        const int64_t besta = bestx * mode.yasp;
        const int64_t bestb = besty * mode.xasp;
        // max(a, b) / min(a, b) against the same for the best so far, cross-multiplied.
        const int64_t left = std::max(a, b) * std::min(besta, bestb);
        const int64_t right = std::max(besta, bestb) * std::min(a, b);
        return left < right || (left == right && fx * fy > bestx * besty);
    };
    const int64_t mostx = std::max<int64_t>(1, outw / mode.width);
    const int64_t mosty = std::max<int64_t>(1, outh / mode.height);
    for (int64_t fx = 1; fx <= mostx; ++fx) {
        for (int64_t fy = 1; fy <= mosty; ++fy) {
            if (closer(fx, fy)) {
                bestx = fx;
                besty = fy;
            }
        }
    }
    p.factorx = static_cast<int32_t>(bestx);
    p.factory = static_cast<int32_t>(besty);
    p.w = p.factorx * mode.width;
    p.h = p.factory * mode.height;
    p.x = (outw - p.w) / 2;
    p.y = (outh - p.h) / 2;
    p.smooth = false;
    return p;
}

placement placeon(const modeinfo& mode, const picture& pic, scaling how, int32_t outw,
                  int32_t outh) {
    if (!pic.sized) return how == scaling::integer ? placeinteger(mode, outw, outh)
                                                   : place(mode, outw, outh);
    placement p;
    if (outw <= 0 || outh <= 0 || mode.width <= 0 || mode.height <= 0 || pic.block < 1 ||
        pic.width <= 0 || pic.height <= 0)
        return p;
    const int64_t blocksw = int64_t{mode.width} * pic.block;
    const int64_t blocksh = int64_t{mode.height} * pic.block;
    const int64_t left = (pic.width - blocksw) / 2;
    const int64_t top = (pic.height - blocksh) / 2;
    if (pic.native) {
        p.w = static_cast<int32_t>(blocksw);
        p.h = static_cast<int32_t>(blocksh);
        p.x = static_cast<int32_t>((outw - blocksw) / 2);
        p.y = static_cast<int32_t>((outh - blocksh) / 2);
        p.factorx = p.factory = pic.block;
        return p;
    }
    modeinfo whole = mode;
    whole.width = static_cast<int16_t>(pic.width);
    whole.height = static_cast<int16_t>(pic.height);
    whole.xasp = whole.yasp = 10000;
    const placement all = place(whole, outw, outh);
    // The blocks' edges in the picture, scaled as the picture is, to the nearest pixel.
    const auto scaled = [](int64_t v, int64_t to, int64_t from) { return rounded(v * to, from); };
    const int64_t x0 = scaled(left, all.w, pic.width);
    const int64_t x1 = scaled(left + blocksw, all.w, pic.width);
    const int64_t y0 = scaled(top, all.h, pic.height);
    const int64_t y1 = scaled(top + blocksh, all.h, pic.height);
    p.x = all.x + static_cast<int32_t>(x0);
    p.y = all.y + static_cast<int32_t>(y0);
    p.w = std::max<int32_t>(1, static_cast<int32_t>(x1 - x0));
    p.h = std::max<int32_t>(1, static_cast<int32_t>(y1 - y0));
    magnify(p, mode);
    return p;
}

}  // namespace platform
