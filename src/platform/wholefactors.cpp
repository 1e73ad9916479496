#include "platform/wholefactors.h"

#include <algorithm>

namespace platform {
namespace {

// How far a shown pixel of fx x fy output pixels is from the shape xasp : yasp, as the
// ratio of the larger to the smaller of fx * yasp and fy * xasp: num / den >= 1.
struct mismatch {
    int64_t num;
    int64_t den;
};

mismatch shapeerror(int64_t fx, int64_t fy, int64_t xasp, int64_t yasp) {
    const int64_t a = fx * yasp;
    const int64_t b = fy * xasp;
    return a >= b ? mismatch{a, b} : mismatch{b, a};
}

}  // namespace

placement wholefactors(const modeinfo& mode, int32_t outw, int32_t outh) {
    placement p;
    if (mode.width <= 0 || mode.height <= 0 || mode.xasp <= 0 || mode.yasp <= 0) return p;
    const int32_t maxx = std::max<int32_t>(1, outw / mode.width);
    const int32_t maxy = std::max<int32_t>(1, outh / mode.height);
    int32_t bestx = 1;
    int32_t besty = 1;
    mismatch best = shapeerror(1, 1, mode.xasp, mode.yasp);
    for (int32_t fx = 1; fx <= maxx; ++fx) {
        for (int32_t fy = 1; fy <= maxy; ++fy) {
            const mismatch e = shapeerror(fx, fy, mode.xasp, mode.yasp);
            // e.num / e.den against best.num / best.den, exactly.
            const int64_t lhs = e.num * best.den;
            const int64_t rhs = best.num * e.den;
            if (lhs < rhs || (lhs == rhs && fx * fy > bestx * besty)) {
                best = e;
                bestx = fx;
                besty = fy;
            }
        }
    }
    p.factorx = bestx;
    p.factory = besty;
    p.w = p.factorx * mode.width;
    p.h = p.factory * mode.height;
    p.x = (outw - p.w) / 2;
    p.y = (outh - p.h) / 2;
    p.smooth = false;
    return p;
}

}  // namespace platform
