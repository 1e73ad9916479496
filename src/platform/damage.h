// What the kit's drawing changed since the screen layer last looked: the bounding boxes
// of the drawing calls, clipped to the framebuffer and merged into a few areas.
//
// A box is what a call may have touched, not what it did touch, so the areas cover
// every changed pixel and sometimes a few that stayed the same. Adding is cheap enough
// for every drawing call: a box inside an area already held costs one comparison per
// area, and once the whole framebuffer is held, one comparison.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// Pixels x0 <= x < x1, y0 <= y < y1. Empty when either range is.
struct area {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
    int64_t size() const { return empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
    bool operator==(const area&) const = default;
};

// The smallest area holding both (an empty one adds nothing).
area joined(const area& a, const area& b);
// What both share; empty when nothing.
area common(const area& a, const area& b);

// The changed areas, disjoint or not, at most `most` of them.
struct changes {
    static constexpr size_t most = 8;
    std::array<area, most> areas{};
    size_t count = 0;

    bool any() const { return count > 0; }
    const area* begin() const { return areas.data(); }
    const area* end() const { return areas.data() + count; }
};

class damage {
public:
    // A framebuffer of width x height; what was held is dropped.
    void resize(int32_t width, int32_t height);

    // The box between two corners, both included, in either order, clipped.
    void add(int32_t xa, int32_t ya, int32_t xb, int32_t yb);
    // The whole framebuffer.
    void addall();

    bool any() const { return held_.any(); }

    // What was added since the last take, and forget it.
    changes take();

private:
    void hold(const area& a);

    area bounds_;
    changes held_;
};

}  // namespace platform
