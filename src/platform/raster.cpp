#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "platform/rasterspan.h"

namespace platform {
namespace {

// Clips the span x1..x2 of row y to the framebuffer and fills it.
inline void clippedspan(const framebuffer& fb, int32_t y, int32_t x1, int32_t x2,
                        const fillspec& fill, bool issolid) {
    if (y < 0 || y >= fb.height) return;
    x1 = std::max(x1, int32_t{0});
    x2 = std::min(x2, fb.width - 1);
    if (x1 > x2) return;
    fillspan(fb, y, x1, x2, fill, issolid);
}

inline void plot(const framebuffer& fb, int64_t x, int64_t y, uint8_t colour) {
    if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return;
    rowptr(fb, static_cast<int32_t>(y))[x] = colour;
}

inline int64_t magnitude(int32_t r) { return r < 0 ? -static_cast<int64_t>(r) : r; }

// A value in [0, 4) that orders directions (x, y) as their angle counter-clockwise from
// the positive x axis orders them: one unit per quadrant, the ratio y / (x + y) within.
// (0, 0) counts as angle 0.
inline double pseudoangle(double x, double y) {
    if (x == 0 && y == 0) return 0;
    if (y >= 0) return x > 0 ? y / (x + y) : 1 + -x / (-x + y);
    return x < 0 ? 2 + -y / (-x - y) : 3 + x / (x - y);
}

// The pseudo-angle of a whole number of degrees in [0, 360); the quarter turns exactly,
// so that an arc to 90 degrees takes in the top point.
inline double pseudodegrees(int32_t deg) {
    if (deg % 90 == 0) {
        const int32_t quarters = deg / 90;  // exact
        return quarters;
    }
    constexpr double radian = 3.14159265358979323846 / 180.0;
    return pseudoangle(std::cos(deg * radian), std::sin(deg * radian));
}

// Walks the first-quadrant outline of the ellipse with radii a, b > 0 by the midpoint
// rule, from (0, b) to (a, 0), calling visit(x, y) for each pixel with y counted upward.
// x never decreases and y never increases along the walk. The decision values are kept
// within 64 bits for radii up to 32768 by updating them incrementally.
template <typename Visit>
void quadrant(int64_t a, int64_t b, Visit&& visit) {
    const int64_t a2 = a * a;
    const int64_t b2 = b * b;
    int64_t x = 0;
    int64_t y = b;
    // The decision values and the products they are tested and stepped by are kept up
    // to date with additions alone.
    // Region 1, slope flatter than -1: x steps, y follows. p is 4 f(x + 1, y - 1/2).
    int64_t p = 4 * b2 - 4 * a2 * b + a2;
    int64_t bx = 0;                  // b2 x
    int64_t ay = a2 * y;             // a2 y
    int64_t px = 12 * b2;            // 4 b2 (2 x + 3)
    int64_t py = 8 * a2 * (y - 1);   // 8 a2 (y - 1)
    while (bx < ay) {
        visit(x, y);
        if (p < 0) {
            p += px;
        } else {
            p += px - py;
            --y;
            ay -= a2;
            py -= 8 * a2;
        }
        ++x;
        bx += b2;
        px += 8 * b2;
    }
    // Region 2, steeper: y steps, x follows. q is 4 f(x + 1/2, y - 1).
    int64_t q = (b2 * (2 * x + 1) * (2 * x + 1) - 4 * a2 * b2) + 4 * a2 * (y - 1) * (y - 1);
    int64_t qy = 4 * a2 * (3 - 2 * y);  // grows by 8 a2 as y falls
    int64_t qx = b2 * (8 * x + 8);      // grows by 8 b2 as x grows
    for (;;) {
        visit(x, y);
        if (y == 0) break;
        if (q > 0) {
            q += qy;
        } else {
            q += qy + qx;
            ++x;
            qx += 8 * b2;
        }
        --y;
        qy += 8 * a2;
    }
    // A very flat ellipse leaves region 2 before x has reached a; the outline still runs
    // out to the end of the major axis.
    for (int64_t rest = x + 1; rest <= a; ++rest) visit(rest, 0);
}

// Calls visit(x, y) for every pixel of the outline of the ellipse about the origin, as
// (dx, dy) screen offsets. Zero radii give the straight segment along the other axis.
template <typename Visit>
void outline(int64_t a, int64_t b, Visit&& visit) {
    if (a == 0 || b == 0) {
        for (int64_t x = -a; x <= a; ++x)
            for (int64_t y = -b; y <= b; ++y) visit(x, y);
        return;
    }
    quadrant(a, b, [&](int64_t x, int64_t y) {
        visit(x, -y);
        visit(-x, -y);
        visit(-x, y);
        visit(x, y);
    });
}

}  // namespace

void fillrect(const framebuffer& fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              const fillspec& fill) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, int32_t{0});
    y1 = std::max(y1, int32_t{0});
    x2 = std::min(x2, fb.width - 1);
    y2 = std::min(y2, fb.height - 1);
    if (x1 > x2 || y1 > y2) return;
    const bool issolid = solid(fill);
    for (int32_t y = y1; y <= y2; ++y) fillspan(fb, y, x1, x2, fill, issolid);
}

void drawline(const framebuffer& fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              uint8_t colour) {
    const fillspec pen{.colour = colour};
    if (y1 == y2) {
        if (x1 > x2) std::swap(x1, x2);
        clippedspan(fb, y1, x1, x2, pen, true);
        return;
    }
    if (x1 == x2) {
        if (y1 > y2) std::swap(y1, y2);
        if (x1 < 0 || x1 >= fb.width) return;
        y1 = std::max(y1, int32_t{0});
        y2 = std::min(y2, fb.height - 1);
        for (int32_t y = y1; y <= y2; ++y) rowptr(fb, y)[x1] = colour;
        return;
    }
    const int64_t dx = std::abs(static_cast<int64_t>(x2) - x1);
    const int64_t dy = std::abs(static_cast<int64_t>(y2) - y1);
    const bool xmajor = dx >= dy;
    // Walk from the end with the lower major coordinate.
    if (xmajor ? x1 > x2 : y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int64_t major = xmajor ? dx : dy;
    const int64_t minor = xmajor ? dy : dx;
    const int64_t step = (xmajor ? y2 > y1 : x2 > x1) ? 1 : -1;
    const int64_t m0 = xmajor ? x1 : y1;  // major coordinate of the first pixel
    const int64_t n0 = xmajor ? y1 : x1;
    const int64_t mlimit = xmajor ? fb.width - 1 : fb.height - 1;
    const int64_t nlimit = xmajor ? fb.height - 1 : fb.width - 1;
    // Pixel t (0..major) lies at minor offset round(t * minor / major), halves away from
    // the start. Start the walk where the major axis enters the screen.
    int64_t t = std::max(int64_t{0}, -m0);
    const int64_t tend = std::min(major, mlimit - m0);
    if (t > tend) return;
    int64_t off = (2 * t * minor + major) / (2 * major);
    int64_t err = (2 * t * minor + major) % (2 * major);  // in units of 1 / (2 * major)
    for (; t <= tend; ++t) {
        const int64_t m = m0 + t;
        const int64_t n = n0 + step * off;
        if (n >= 0 && n <= nlimit) {
            if (xmajor)
                rowptr(fb, static_cast<int32_t>(n))[m] = colour;
            else
                rowptr(fb, static_cast<int32_t>(m))[n] = colour;
        }
        err += 2 * minor;
        if (err >= 2 * major) {
            err -= 2 * major;
            ++off;
        }
    }
}

void drawarc(const framebuffer& fb, int32_t cx, int32_t cy, int32_t start, int32_t end,
             int32_t rx, int32_t ry, uint8_t colour) {
    const int64_t a = magnitude(rx);
    const int64_t b = magnitude(ry);
    const int64_t ex = static_cast<int64_t>(cx);
    const int64_t ey = static_cast<int64_t>(cy);
    // Quick reject: the bounding box misses the screen.
    if (ex + a < 0 || ex - a >= fb.width || ey + b < 0 || ey - b >= fb.height) return;
    const int32_t span = end - start;
    if (span >= 360 || span <= -360) {
        outline(a, b, [&](int64_t dx, int64_t dy) { plot(fb, ex + dx, ey + dy, colour); });
        return;
    }
    // Normalise to lo in [0, 360) and hi = lo + (end - start) mod 360.
    const int32_t lo = ((start % 360) + 360) % 360;
    const int32_t hi = lo + (((span % 360) + 360) % 360);
    // The span's ends as pseudo-angles, which grow with the angle as it does, so that a
    // pixel is tested with a division rather than an arc tangent.
    const double from = pseudodegrees(lo);
    const int32_t turns = hi / 360;  // whole turns past lo's
    const double to = pseudodegrees(hi % 360) + 4.0 * turns;
    // In parametric terms a pixel's direction is (dx / a, -dy / b); scaled by a * b that
    // is (dx * b, -dy * a). A zero radius leaves the segment's own direction.
    const double sa = b == 0 ? 1.0 : static_cast<double>(b);
    const double sb = a == 0 ? 1.0 : static_cast<double>(a);
    auto consider = [&](int64_t dx, int64_t dy) {
        const int64_t px = ex + dx;
        const int64_t py = ey + dy;
        if (px < 0 || py < 0 || px >= fb.width || py >= fb.height) return;
        const double t =
            pseudoangle(static_cast<double>(dx) * sa, -static_cast<double>(dy) * sb);
        if ((t >= from && t <= to) || (t + 4.0 >= from && t + 4.0 <= to))
            rowptr(fb, static_cast<int32_t>(py))[px] = colour;
    };
    if (a == 0 || b == 0) {
        outline(a, b, consider);
        return;
    }
    // Only the quarters of the outline that the span reaches are tested pixel by pixel.
    bool quarter[4];
    for (int32_t q = 0; q < 4; ++q) {
        const int32_t qa = 90 * q;
        quarter[q] = (std::max(lo, qa) <= std::min(hi, qa + 90)) ||
                     (std::max(lo, qa + 360) <= std::min(hi, qa + 450));
    }
    quadrant(a, b, [&](int64_t x, int64_t y) {
        if (quarter[0]) consider(x, -y);
        if (quarter[1]) consider(-x, -y);
        if (quarter[2]) consider(-x, y);
        if (quarter[3]) consider(x, y);
    });
}

void fillellipsearea(const framebuffer& fb, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                     const fillspec& fill) {
    const int64_t a = magnitude(rx);
    const int64_t b = magnitude(ry);
    const int64_t ex = static_cast<int64_t>(cx);
    const int64_t ey = static_cast<int64_t>(cy);
    if (ex + a < 0 || ex - a >= fb.width || ey + b < 0 || ey - b >= fb.height) return;
    const bool issolid = solid(fill);
    auto row = [&](int64_t dy, int64_t halfwidth) {
        const int64_t y = ey + dy;
        if (y < 0 || y >= fb.height) return;
        const int64_t x1 = std::max<int64_t>(ex - halfwidth, 0);
        const int64_t x2 = std::min<int64_t>(ex + halfwidth, fb.width - 1);
        if (x1 > x2) return;
        fillspan(fb, static_cast<int32_t>(y), static_cast<int32_t>(x1),
                 static_cast<int32_t>(x2), fill, issolid);
    };
    if (a == 0 || b == 0) {
        for (int64_t dy = -b; dy <= b; ++dy) row(dy, a);
        return;
    }
    // The walk visits each row's outline pixels left to right, so the last one seen on a
    // row is that row's outer edge; a row is filled once the walk has left it.
    int64_t cury = b;
    int64_t curx = 0;
    quadrant(a, b, [&](int64_t x, int64_t y) {
        if (y != cury) {
            row(-cury, curx);
            if (cury != 0) row(cury, curx);
            cury = y;
        }
        curx = x;
    });
    row(-cury, curx);
    if (cury != 0) row(cury, curx);
}

namespace {

// The flood's bit map and seed stack over one framebuffer, kept in the caller's work
// space: which pixels the region has taken, and the stretches of a row between border
// pixels. The map is clear when a fill starts and is left clear again, over the rows
// the fill reached only, since the card's fills are small and the screen can be large.
class floodmap {
public:
    // Makes the map large enough for the framebuffer, starting from the seed's row;
    // throws std::bad_alloc when it cannot be had.
    floodmap(const framebuffer& fb, uint8_t border, floodspace& work, int32_t y)
        : fb_(fb), w_(static_cast<size_t>(fb.width)), border_(border), work_(work),
          firstrow_(y), lastrow_(y) {
        work_.seeds.clear();
        work_.stretches.clear();
        const size_t words = (w_ * static_cast<size_t>(fb.height) + 63) / 64;
        if (work_.taken.size() < words) work_.taken.assign(words, 0);
    }
    ~floodmap() {
        const size_t from = static_cast<size_t>(firstrow_) * w_ / 64;
        const size_t to = std::min(work_.taken.size(),
                                   (static_cast<size_t>(lastrow_) + 1) * w_ / 64 + 1);
        std::fill(work_.taken.begin() + static_cast<ptrdiff_t>(from),
                  work_.taken.begin() + static_cast<ptrdiff_t>(to), uint64_t{0});
    }
    floodmap(const floodmap&) = delete;
    floodmap& operator=(const floodmap&) = delete;

    void push(int32_t x, int32_t y) { work_.seeds.push_back({x, y}); }
    bool pop(floodspace::seed& s) {
        if (work_.seeds.empty()) return false;
        s = work_.seeds.back();
        work_.seeds.pop_back();
        return true;
    }

    bool taken(int32_t x, int32_t y) const {
        const size_t i = static_cast<size_t>(y) * w_ + static_cast<size_t>(x);
        return ((work_.taken[i >> 6] >> (i & 63)) & 1U) != 0;
    }

    // The stretch of row y through column x, out to the border pixels or the screen's
    // edges.
    floodspace::stretch stretchthrough(int32_t x, int32_t y) const {
        const uint8_t* row = rowptr(fb_, y);
        const auto sx = static_cast<size_t>(x);
        const auto* before = static_cast<const uint8_t*>(memrchr(row, border_, sx));
        const auto* after =
            static_cast<const uint8_t*>(std::memchr(row + sx, border_, w_ - sx));
        const int32_t x1 = before == nullptr ? 0 : static_cast<int32_t>(before - row) + 1;
        const int32_t x2 =
            after == nullptr ? fb_.width - 1 : static_cast<int32_t>(after - row) - 1;
        return {y, x1, x2};
    }

    // Marks the stretch taken and keeps it for painting.
    void take(const floodspace::stretch& s) {
        const size_t i1 = static_cast<size_t>(s.y) * w_ + static_cast<size_t>(s.x1);
        const size_t i2 = static_cast<size_t>(s.y) * w_ + static_cast<size_t>(s.x2);
        const uint64_t head = ~uint64_t{0} << (i1 & 63);
        const uint64_t tail = ~uint64_t{0} >> (63 - (i2 & 63));
        std::vector<uint64_t>& bits = work_.taken;
        if (i1 >> 6 == i2 >> 6) {
            bits[i1 >> 6] |= head & tail;
        } else {
            bits[i1 >> 6] |= head;
            for (size_t k = (i1 >> 6) + 1; k < i2 >> 6; ++k) bits[k] = ~uint64_t{0};
            bits[i2 >> 6] |= tail;
        }
        work_.stretches.push_back(s);
        firstrow_ = std::min(firstrow_, s.y);
        lastrow_ = std::max(lastrow_, s.y);
    }

    // Pushes a seed for each stretch of row y between border pixels that reaches into
    // x1..x2 and is not taken yet.
    void scan(int32_t y, int32_t x1, int32_t x2) {
        if (y < 0 || y >= fb_.height) return;
        const uint8_t* row = rowptr(fb_, y);
        auto px = static_cast<size_t>(x1);
        const auto end = static_cast<size_t>(x2);
        while (px <= end) {
            if (row[px] == border_) {
                ++px;
                continue;
            }
            if (!taken(static_cast<int32_t>(px), y)) push(static_cast<int32_t>(px), y);
            const void* stop = std::memchr(row + px, border_, end - px + 1);
            if (stop == nullptr) break;
            px = static_cast<size_t>(static_cast<const uint8_t*>(stop) - row);
        }
    }

private:
    const framebuffer& fb_;
    size_t w_;
    uint8_t border_;
    floodspace& work_;
    int32_t firstrow_;  // the rows the fill has reached, to be cleared again
    int32_t lastrow_;
};

}  // namespace

bool floodregion(const framebuffer& fb, int32_t x, int32_t y, uint8_t border,
                 const fillspec& fill, floodspace& work) {
    if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return true;
    if (rowptr(fb, y)[x] == border) return true;
    // The region is found first and painted afterwards, so that painted pixels (which may
    // take the border colour, or keep the colour they had) never change what belongs to
    // it. It is taken a row run at a time: each run is a whole stretch of a row between
    // border pixels, so a pixel that is open and not yet taken lies in a stretch that is
    // wholly untaken, and one test per stretch tells. Seeds wait on an explicit stack.
    try {
        floodmap map(fb, border, work, y);
        map.push(x, y);
        floodspace::seed s{};
        while (map.pop(s)) {
            if (map.taken(s.x, s.y)) continue;
            const floodspace::stretch run = map.stretchthrough(s.x, s.y);
            map.take(run);
            map.scan(run.y - 1, run.x1, run.x2);
            map.scan(run.y + 1, run.x1, run.x2);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    const bool issolid = solid(fill);
    for (const floodspace::stretch& s : work.stretches)
        fillspan(fb, s.y, s.x1, s.x2, fill, issolid);
    return true;
}

void drawtext(const framebuffer& fb, int32_t x, int32_t y, const char* text, int32_t scale,
              uint8_t colour) {
    if (text == nullptr || scale < 1) return;
    const fillspec pen{.colour = colour};
    const int64_t cell = 8 * static_cast<int64_t>(scale);
    if (y + cell <= 0 || y >= fb.height) return;
    int64_t left = x;
    for (const char* c = text; *c != '\0'; ++c, left += cell) {
        if (left >= fb.width) break;
        if (left + cell <= 0) continue;
        const auto code = static_cast<unsigned char>(*c);
        if (code < 32 || code > 126) continue;
        const uint8_t* glyph = font8x8[code - 32];
        for (int r = 0; r < 8; ++r) {
            const unsigned bits = glyph[r];
            // One span per run of set bits, repeated over the scale rows of this glyph row.
            for (int c0 = 0; c0 < 8;) {
                if (((bits >> (7 - c0)) & 1U) == 0) {
                    ++c0;
                    continue;
                }
                int c1 = c0;
                while (c1 + 1 < 8 && ((bits >> (7 - (c1 + 1))) & 1U) != 0) ++c1;
                const int64_t sx1 = left + c0 * static_cast<int64_t>(scale);
                const int64_t sx2 = left + (c1 + 1) * static_cast<int64_t>(scale) - 1;
                const int64_t sy1 = y + r * static_cast<int64_t>(scale);
                for (int64_t sy = sy1; sy < sy1 + scale; ++sy) {
                    if (sy < 0 || sy >= fb.height) continue;
                    clippedspan(fb, static_cast<int32_t>(sy),
                                static_cast<int32_t>(std::max<int64_t>(sx1, -1)),
                                static_cast<int32_t>(std::min<int64_t>(sx2, fb.width)), pen,
                                true);
                }
                c0 = c1 + 1;
            }
        }
    }
}

}  // namespace platform
