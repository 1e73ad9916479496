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
    mismatch best{0, 1};
    for (int32_t fx = 1; fx <= maxx; ++fx) {
        for (int32_t fy = 1; fy <= maxy; ++fy) {
            const mismatch e = shapeerror(fx, fy, mode.xasp, mode.yasp);
            // e < best, exactly: e.num / e.den < best.num / best.den.
            const int64_t lhs = e.num * best.den;
            const int64_t rhs = best.num * e.den;
            const bool first = best.num == 0;
            const bool closer = lhs < rhs;
            const bool larger = lhs == rhs && int64_t{fx} * fy > int64_t{p.factorx} * p.factory;
            if (first || closer || larger) {
                best = e;
                p.factorx = fx;
                p.factory = fy;
            }
        }
    }
    p.w = p.factorx * mode.width;
    p.h = p.factory * mode.height;
    p.x = (outw - p.w) / 2;
    p.y = (outh - p.h) / 2;
    p.smooth = false;
    return p;
}

}  // namespace platform
