#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace platform {
namespace {

inline uint8_t* rowptr(const framebuffer& fb, int32_t y) {
    return fb.pixels + static_cast<size_t>(y) * static_cast<size_t>(fb.width);
}

bool solid(const fillspec& fill) {
    uint64_t rows = 0;
    std::memcpy(&rows, fill.rows, 8);
    return rows == ~uint64_t{0};
}

// n bytes of colour c at p. Short runs, which a card has by the tens of thousands
// (narrow bars and grating stripes, drawn a row at a time), are written with a few
// overlapping word stores rather than a call to memset.
inline void solidrun(uint8_t* p, size_t n, uint8_t c) {
    if (n == 1) {
        *p = c;
        return;
    }
    if (n > 32) {
        std::memset(p, c, n);
        return;
    }
    const uint64_t w = 0x0101010101010101ULL * c;
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8) std::memcpy(p + i, &w, 8);
        std::memcpy(p + n - 8, &w, 8);
    } else if (n >= 4) {
        const auto v = static_cast<uint32_t>(w);
        std::memcpy(p, &v, 4);
        std::memcpy(p + n - 4, &v, 4);
    } else if (n >= 2) {
        const auto v = static_cast<uint16_t>(w);
        std::memcpy(p, &v, 2);
        std::memcpy(p + n - 2, &v, 2);
    } else {
        *p = c;
    }
}

// Paints columns x1..x2 (already clipped, x1 <= x2) of row y with the fill.
inline void fillspan(const framebuffer& fb, int32_t y, int32_t x1, int32_t x2,
                     const fillspec& fill, bool issolid) {
    uint8_t* p = rowptr(fb, y);
    if (issolid) {
        solidrun(p + x1, static_cast<size_t>(x2 - x1) + 1, fill.colour);
        return;
    }
    // The pattern row as eight ready colours in screen order, so that the aligned groups
    // of eight columns in the middle of the span are single word stores.
    const uint8_t bits = fill.rows[y & 7];
    uint8_t cell[8];
    for (int b = 0; b < 8; ++b)
        cell[b] = ((bits >> (7 - b)) & 1U) != 0 ? fill.colour : fill.background;
    int32_t x = x1;
    for (; x <= x2 && (x & 7) != 0; ++x) p[x] = cell[x & 7];
    for (; x + 7 <= x2; x += 8) std::memcpy(p + x, cell, 8);
    for (; x <= x2; ++x) p[x] = cell[x & 7];
}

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

namespace {

// One span of a row: n pixels from x, solid in colour, or patterned by *pattern.
struct spanop {
    int32_t x;
    int32_t n;
    uint8_t colour;
    const fillspec* pattern;
};

inline void replay(const std::vector<spanop>& plan, uint8_t* row, const framebuffer& fb,
                   int32_t y) {
    for (const spanop& op : plan) {
        if (op.pattern == nullptr)
            solidrun(row + op.x, static_cast<size_t>(op.n), op.colour);
        else
            fillspan(fb, y, op.x, op.x + op.n - 1, *op.pattern, false);
    }
}

// Single pixels of one colour at the columns xs[0..n): a grid's or a frame's columns.
// Eight columns are read before any is written. Read one at a time, each read would come
// after the store before it, and processors that cannot yet tell the two addresses apart
// hold the read back; the row then goes at a fraction of the speed.
inline void replaydots(const int32_t* xs, size_t n, uint8_t colour, uint8_t* row) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const int32_t a = xs[i], b = xs[i + 1], c = xs[i + 2], d = xs[i + 3];
        const int32_t e = xs[i + 4], f = xs[i + 5], g = xs[i + 6], h = xs[i + 7];
        row[a] = colour;
        row[b] = colour;
        row[c] = colour;
        row[d] = colour;
        row[e] = colour;
        row[f] = colour;
        row[g] = colour;
        row[h] = colour;
    }
    for (; i < n; ++i) row[xs[i]] = colour;
}

}  // namespace

void fillrects(const framebuffer& fb, const rectfill* rects, size_t count) {
    struct clipped {
        int32_t x1, y1, x2, y2;
        uint32_t index;
        bool issolid;
        uint8_t colour;
        const fillspec* fill;
    };
    // The work lists keep their storage from call to call: the kit paints a few dozen
    // batches per card.
    static std::vector<clipped> live;
    static std::vector<clipped> active;
    static std::vector<std::pair<int32_t, int32_t>> runs;
    static std::vector<spanop> plan;
    static std::vector<int32_t> dots;
    static std::vector<clipped> scratch;  // the counting sort's output, the merge's
    static std::vector<uint32_t> counts;
    live.clear();
    active.clear();
    live.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const rectfill& r = rects[i];
        const int32_t x1 = std::max(std::min(r.x1, r.x2), int32_t{0});
        const int32_t x2 = std::min(std::max(r.x1, r.x2), fb.width - 1);
        const int32_t y1 = std::max(std::min(r.y1, r.y2), int32_t{0});
        const int32_t y2 = std::min(std::max(r.y1, r.y2), fb.height - 1);
        if (x1 > x2 || y1 > y2) continue;
        live.push_back(
            {x1, y1, x2, y2, static_cast<uint32_t>(i), solid(r.fill), r.fill.colour, &r.fill});
    }
    if (live.empty()) return;
    // Sweep the rows top to bottom. `active` holds the rectangles crossing the current
    // row in the order they were given, which is the order that decides shared pixels.
    auto bytop = [](const clipped& a, const clipped& b) { return a.y1 < b.y1; };
    if (!std::is_sorted(live.begin(), live.end(), bytop)) {
        // By first row, the drawing order kept within a row: a counting sort into kept
        // storage, where a stable sort would take a buffer from the heap each time.
        int32_t lo = live.front().y1;
        int32_t hi = lo;
        for (const clipped& c : live) {
            lo = std::min(lo, c.y1);
            hi = std::max(hi, c.y1);
        }
        counts.assign(static_cast<size_t>(hi - lo) + 2, 0);
        for (const clipped& c : live) ++counts[static_cast<size_t>(c.y1 - lo) + 1];
        for (size_t r = 1; r < counts.size(); ++r) counts[r] += counts[r - 1];
        scratch.resize(live.size());
        for (const clipped& c : live) scratch[counts[static_cast<size_t>(c.y1 - lo)]++] = c;
        live.swap(scratch);
    }
    active.reserve(live.size());
    auto byindex = [](const clipped& a, const clipped& b) { return a.index < b.index; };
    size_t next = 0;
    int32_t expiry = 0;  // the first row after which some active rectangle ends
    // While the same solid rectangles cross row after row and together cover one
    // unbroken run of columns, every such row comes out as the one before: it is copied
    // rather than painted again. copyx1 > copyx2 means the rows must be painted.
    int32_t copyx1 = 0;
    int32_t copyx2 = -1;
    bool changed = true;
    plan.reserve(live.size());
    for (int32_t y = live.front().y1; next < live.size() || !active.empty(); ++y) {
        if (active.empty() && live[next].y1 > y) y = live[next].y1;
        if (next < live.size() && live[next].y1 == y) {
            const size_t had = active.size();
            for (; next < live.size() && live[next].y1 == y; ++next) active.push_back(live[next]);
            // The newcomers arrive in index order already (the sort is stable), and
            // mostly after every rectangle already there.
            if (had > 0 && active[had - 1].index > active[had].index) {
                scratch.clear();
                std::merge(active.begin(), active.begin() + static_cast<ptrdiff_t>(had),
                           active.begin() + static_cast<ptrdiff_t>(had), active.end(),
                           std::back_inserter(scratch), byindex);
                active.swap(scratch);
            }
            changed = true;
        }
        uint8_t* row = rowptr(fb, y);
        if (active.size() == 1 && active.front().issolid && active.front().x1 == 0 &&
            active.front().x2 == fb.width - 1) {
            // Whole rows of one colour, up to the next change: one block of memory.
            const clipped& c = active.front();
            const int32_t last =
                next < live.size() ? std::min(c.y2, live[next].y1 - 1) : c.y2;
            std::memset(row, c.colour,
                        static_cast<size_t>(last - y + 1) * static_cast<size_t>(fb.width));
            y = last;
            if (c.y2 == y) active.clear();
            changed = true;
            continue;
        }
        if (changed) {
            changed = false;
            expiry = fb.height;
            copyx1 = 0;
            copyx2 = -1;
            bool allsolid = true;
            int64_t widths = 0;
            int32_t lo = fb.width;
            int32_t hi = -1;
            for (const clipped& c : active) {
                allsolid = allsolid && c.issolid;
                expiry = std::min(expiry, c.y2);
                widths += c.x2 - c.x1 + 1;
                lo = std::min(lo, c.x1);
                hi = std::max(hi, c.x2);
            }
            // Worth finding out whether the columns are covered without a break only when
            // the same set goes on to the next row and the widths could add up to it.
            if (allsolid && active.size() > 1 && expiry > y && widths >= hi - lo + 1) {
                runs.clear();
                for (const clipped& c : active) runs.emplace_back(c.x1, c.x2);
                if (!std::is_sorted(runs.begin(), runs.end())) std::sort(runs.begin(), runs.end());
                int32_t reach = runs.front().second;
                bool unbroken = true;
                for (const auto& [r1, r2] : runs) {
                    if (r1 > reach + 1) unbroken = false;
                    reach = std::max(reach, r2);
                }
                if (unbroken) {
                    copyx1 = runs.front().first;
                    copyx2 = reach;
                }
            }
            // The row's work as a compact list, replayed on the rows that follow until
            // the set changes.
            plan.clear();
            dots.clear();
            for (const clipped& c : active) {
                plan.push_back({c.x1, c.x2 - c.x1 + 1, c.colour, c.issolid ? nullptr : c.fill});
                if (c.issolid && c.x1 == c.x2 && c.colour == active.front().colour)
                    dots.push_back(c.x1);
            }
            // All of them single pixels of one colour: replayed as a list of columns.
            if (dots.size() != active.size()) dots.clear();
            replay(plan, row, fb, y);
        } else if (copyx1 <= copyx2) {
            std::memcpy(row + copyx1, row - fb.width + copyx1,
                        static_cast<size_t>(copyx2 - copyx1) + 1);
        } else if (!dots.empty()) {
            replaydots(dots.data(), dots.size(), active.front().colour, row);
        } else {
            replay(plan, row, fb, y);
        }
        if (y == expiry) {
            active.erase(std::remove_if(active.begin(), active.end(),
                                        [y](const clipped& c) { return c.y2 <= y; }),
                         active.end());
            changed = true;
        }
    }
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

// Clears the bits of rows first..last (of a map `w` bits wide) in a bit map.
void clearrows(std::vector<uint64_t>& bits, size_t w, int32_t first, int32_t last) {
    if (bits.empty()) return;
    const size_t from = static_cast<size_t>(first) * w / 64;
    const size_t to = std::min(bits.size(), (static_cast<size_t>(last) + 1) * w / 64 + 1);
    std::fill(bits.begin() + static_cast<ptrdiff_t>(from), bits.begin() + static_cast<ptrdiff_t>(to),
              uint64_t{0});
}

}  // namespace

bool floodregion(const framebuffer& fb, int32_t x, int32_t y, uint8_t border,
                 const fillspec& fill) {
    if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return true;
    if (rowptr(fb, y)[x] == border) return true;
    // The region is found first and painted afterwards, so that painted pixels (which may
    // take the border colour, or keep the colour they had) never change what belongs to
    // it. It is taken a row run at a time: each run is a whole stretch of a row between
    // border pixels, so a pixel that is open and not yet taken lies in a stretch that is
    // wholly untaken, and one test per stretch tells. A bit per pixel marks what has been
    // taken; seeds wait on an explicit stack.
    const size_t w = static_cast<size_t>(fb.width);
    const size_t h = static_cast<size_t>(fb.height);
    // The bit map and the lists are kept from fill to fill, the map cleared afterwards
    // only over the rows the fill reached, since the card's fills are small and the
    // screen can be large.
    static std::vector<uint64_t> taken;
    struct seed {
        int32_t x, y;
    };
    struct span {
        int32_t y, x1, x2;
    };
    static std::vector<seed> stack;
    static std::vector<span> spans;
    stack.clear();
    spans.clear();
    int32_t firstrow = y;
    int32_t lastrow = y;
    const auto right = static_cast<size_t>(fb.width - 1);
    try {
        if (taken.size() < (w * h + 63) / 64) taken.assign((w * h + 63) / 64, 0);
        auto istaken = [&](int32_t px, int32_t py) {
            const size_t i = static_cast<size_t>(py) * w + static_cast<size_t>(px);
            return ((taken[i >> 6] >> (i & 63)) & 1U) != 0;
        };
        auto take = [&](int32_t py, int32_t x1, int32_t x2) {
            const size_t i1 = static_cast<size_t>(py) * w + static_cast<size_t>(x1);
            const size_t i2 = static_cast<size_t>(py) * w + static_cast<size_t>(x2);
            const uint64_t head = ~uint64_t{0} << (i1 & 63);
            const uint64_t tail = ~uint64_t{0} >> (63 - (i2 & 63));
            if (i1 >> 6 == i2 >> 6) {
                taken[i1 >> 6] |= head & tail;
                return;
            }
            taken[i1 >> 6] |= head;
            for (size_t k = (i1 >> 6) + 1; k < i2 >> 6; ++k) taken[k] = ~uint64_t{0};
            taken[i2 >> 6] |= tail;
        };
        // Pushes a seed for each stretch of row py between border pixels that reaches
        // into x1..x2 and is not taken yet.
        auto scan = [&](int32_t py, int32_t x1, int32_t x2) {
            if (py < 0 || py >= fb.height) return;
            const uint8_t* row = rowptr(fb, py);
            auto px = static_cast<size_t>(x1);
            const auto end = static_cast<size_t>(x2);
            while (px <= end) {
                if (row[px] == border) {
                    ++px;
                    continue;
                }
                if (!istaken(static_cast<int32_t>(px), py))
                    stack.push_back({static_cast<int32_t>(px), py});
                const void* stop = std::memchr(row + px, border, end - px + 1);
                if (stop == nullptr) break;
                px = static_cast<size_t>(static_cast<const uint8_t*>(stop) - row);
            }
        };
        stack.push_back({x, y});
        while (!stack.empty()) {
            const seed s = stack.back();
            stack.pop_back();
            if (istaken(s.x, s.y)) continue;
            // The stretch through the seed, out to the border pixels or the screen's edges.
            const uint8_t* row = rowptr(fb, s.y);
            const auto sx = static_cast<size_t>(s.x);
            const auto* before = static_cast<const uint8_t*>(memrchr(row, border, sx));
            const auto* after =
                static_cast<const uint8_t*>(std::memchr(row + sx, border, right - sx + 1));
            const int32_t x1 = before == nullptr ? 0 : static_cast<int32_t>(before - row) + 1;
            const int32_t x2 =
                after == nullptr ? fb.width - 1 : static_cast<int32_t>(after - row) - 1;
            take(s.y, x1, x2);
            spans.push_back({s.y, x1, x2});
            firstrow = std::min(firstrow, s.y);
            lastrow = std::max(lastrow, s.y);
            scan(s.y - 1, x1, x2);
            scan(s.y + 1, x1, x2);
        }
    } catch (const std::bad_alloc&) {
        clearrows(taken, w, firstrow, lastrow);
        return false;
    }
    clearrows(taken, w, firstrow, lastrow);
    const bool issolid = solid(fill);
    for (const span& s : spans) fillspan(fb, s.y, s.x1, s.x2, fill, issolid);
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
