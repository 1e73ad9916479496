#include "platform/damage.h"

#include <algorithm>

namespace platform {
namespace {

bool inside(const area& inner, const area& outer) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
           inner.y1 <= outer.y1;
}

}  // namespace

area joined(const area& a, const area& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
            std::max(a.y1, b.y1)};
}

area common(const area& a, const area& b) {
    const area c{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                 std::min(a.y1, b.y1)};
    return c.empty() ? area{} : c;
}

void damage::resize(int32_t width, int32_t height) {
    bounds_ = {0, 0, std::max(width, 0), std::max(height, 0)};
    held_ = changes{};
}

void damage::add(int32_t xa, int32_t ya, int32_t xb, int32_t yb) {
    // The corners are 16-bit values widened by the kit, so the +1 cannot overflow.
    const area box{std::min(xa, xb), std::min(ya, yb), std::max(xa, xb) + 1,
                   std::max(ya, yb) + 1};
    const area a = common(box, bounds_);
    if (!a.empty()) hold(a);
}

void damage::addall() {
    if (!bounds_.empty()) {
        held_.areas[0] = bounds_;
        held_.count = 1;
    }
}

changes damage::take() {
    const changes c = held_;
    held_.count = 0;
    return c;
}

// Merges `a` into the area it extends least when the union wastes no more pixels than
// the two cover, or when there is no room for another area; otherwise keeps it apart.
// A merged area may now reach others, so it is held again in turn.
void damage::hold(const area& a) {
    size_t best = held_.count;
    int64_t bestwaste = 0;
    for (size_t i = 0; i < held_.count; ++i) {
        const area& e = held_.areas[i];
        if (inside(a, e)) return;
        const int64_t waste = joined(e, a).size() - e.size() - a.size();
        if (best == held_.count || waste < bestwaste) {
            best = i;
            bestwaste = waste;
        }
    }
    if (best == held_.count ||
        (held_.count < changes::most && bestwaste > held_.areas[best].size() + a.size())) {
        held_.areas[held_.count++] = a;
        return;
    }
    const area merged = joined(held_.areas[best], a);
    held_.areas[best] = held_.areas[--held_.count];
    hold(merged);
}

}  // namespace platform
