#include "platform/raster.h"

#include "platform/paint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace platform {
namespace {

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

// Calls span(y, x1, x2) for the clipped row runs of a 64-bit span of row y; nothing when
// the row or the columns miss the screen.
template <typename Span>
inline void clipspan(const framebuffer& fb, int64_t y, int64_t x1, int64_t x2, Span& span) {
    if (y < 0 || y >= fb.height) return;
    x1 = std::max<int64_t>(x1, 0);
    x2 = std::min<int64_t>(x2, fb.width - 1);
    if (x1 > x2) return;
    span(static_cast<int32_t>(y), static_cast<int32_t>(x1), static_cast<int32_t>(x2));
}

// The first-quadrant outline of the ellipse with radii a, b > 0, a row at a time: for
// each height dy from b down to 0, visit(dy, lo, hi) with the outline's columns lo..hi
// at that height. The walk's x never decreases as its y falls, so each height's pixels
// are one run.
template <typename Visit>
void outlinerows(int64_t a, int64_t b, Visit&& visit) {
    int64_t cury = b;
    int64_t lo = 0;
    int64_t hi = 0;
    quadrant(a, b, [&](int64_t x, int64_t y) {
        if (y != cury) {
            visit(cury, lo, hi);
            cury = y;
            lo = x;
        }
        hi = x;
    });
    visit(cury, lo, hi);
}

// The segment's pixels as clipped row runs, in the order of the walk.
template <typename Span>
void walkline(const framebuffer& fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Span&& span) {
    if (y1 == y2) {
        clipspan(fb, y1, std::min(x1, x2), std::max(x1, x2), span);
        return;
    }
    if (x1 == x2) {
        if (x1 < 0 || x1 >= fb.width) return;
        const int32_t top = std::max(std::min(y1, y2), int32_t{0});
        const int32_t bottom = std::min(std::max(y1, y2), fb.height - 1);
        for (int32_t y = top; y <= bottom; ++y) span(y, x1, x1);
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
            const auto mm = static_cast<int32_t>(m);
            const auto nn = static_cast<int32_t>(n);
            if (xmajor)
                span(nn, mm, mm);
            else
                span(mm, nn, nn);
        }
        err += 2 * minor;
        if (err >= 2 * major) {
            err -= 2 * major;
            ++off;
        }
    }
}

// The outline arc's pixels as clipped row runs. A whole outline comes a row pair at a
// time (the row above the centre, then the one below); a part of one, pixel by pixel.
template <typename Span>
void walkarc(const framebuffer& fb, int32_t cx, int32_t cy, int32_t start, int32_t end,
             int32_t rx, int32_t ry, Span&& span) {
    const int64_t a = magnitude(rx);
    const int64_t b = magnitude(ry);
    const int64_t ex = static_cast<int64_t>(cx);
    const int64_t ey = static_cast<int64_t>(cy);
    // Quick reject: the bounding box misses the screen.
    if (ex + a < 0 || ex - a >= fb.width || ey + b < 0 || ey - b >= fb.height) return;
    const int32_t sweep = end - start;
    if (sweep >= 360 || sweep <= -360) {
        if (a == 0 || b == 0) {
            // A zero radius leaves the straight segment along the other axis.
            for (int64_t dy = -b; dy <= b; ++dy) clipspan(fb, ey + dy, ex - a, ex + a, span);
            return;
        }
        outlinerows(a, b, [&](int64_t dy, int64_t lo, int64_t hi) {
            for (const int64_t y : {ey - dy, ey + dy}) {
                if (lo == 0) {
                    clipspan(fb, y, ex - hi, ex + hi, span);
                } else {
                    clipspan(fb, y, ex - hi, ex - lo, span);
                    clipspan(fb, y, ex + lo, ex + hi, span);
                }
                if (dy == 0) break;
            }
        });
        return;
    }
    // Normalise to lo in [0, 360) and hi = lo + (end - start) mod 360.
    const int32_t lo = ((start % 360) + 360) % 360;
    const int32_t hi = lo + (((sweep % 360) + 360) % 360);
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
            span(static_cast<int32_t>(py), static_cast<int32_t>(px), static_cast<int32_t>(px));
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

// The filled ellipse's rows (out to the outline, outline included) as clipped runs, a
// row pair at a time, from the top and bottom rows in to the centre.
template <typename Span>
void walkellipse(const framebuffer& fb, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                 Span&& span) {
    const int64_t a = magnitude(rx);
    const int64_t b = magnitude(ry);
    const int64_t ex = static_cast<int64_t>(cx);
    const int64_t ey = static_cast<int64_t>(cy);
    if (ex + a < 0 || ex - a >= fb.width || ey + b < 0 || ey - b >= fb.height) return;
    if (a == 0 || b == 0) {
        for (int64_t dy = -b; dy <= b; ++dy) clipspan(fb, ey + dy, ex - a, ex + a, span);
        return;
    }
    // Each row's outer edge is the outline's last pixel on it.
    outlinerows(a, b, [&](int64_t dy, int64_t /*lo*/, int64_t hi) {
        clipspan(fb, ey - dy, ex - hi, ex + hi, span);
        if (dy != 0) clipspan(fb, ey + dy, ex - hi, ex + hi, span);
    });
}

// A font row as its runs of set bits, columns from..to (0 is the leftmost).
struct glyphrow {
    uint8_t count;
    uint8_t from[4];
    uint8_t to[4];
};

// The runs of every row of every glyph, worked out once.
const glyphrow (&glyphruns())[95][8] {
    static const auto table = [] {
        struct all {
            glyphrow rows[95][8];
        } t{};
        for (size_t g = 0; g < 95; ++g) {
            for (size_t r = 0; r < 8; ++r) {
                glyphrow& out = t.rows[g][r];
                const unsigned bits = font8x8[g][r];
                for (int c0 = 0; c0 < 8;) {
                    if (((bits >> (7 - c0)) & 1U) == 0) {
                        ++c0;
                        continue;
                    }
                    int c1 = c0;
                    while (c1 + 1 < 8 && ((bits >> (7 - (c1 + 1))) & 1U) != 0) ++c1;
                    // Eight columns hold at most four runs.
                    out.from[out.count] = static_cast<uint8_t>(c0);
                    out.to[out.count] = static_cast<uint8_t>(c1);
                    ++out.count;
                    c0 = c1 + 1;
                }
            }
        }
        return t;
    }();
    return table.rows;
}

// The text's set font pixels as clipped runs, row by row from the top; on each row the
// characters from left to right, so the runs come ordered.
template <typename Span>
void walktext(const framebuffer& fb, int32_t x, int32_t y, const char* text, int32_t scale,
              Span&& span) {
    if (text == nullptr || scale < 1) return;
    const int64_t cell = 8 * static_cast<int64_t>(scale);
    if (y + cell <= 0 || y >= fb.height) return;
    // The characters that can show: those whose cell reaches the screen.
    size_t first = 0;
    size_t count = 0;
    {
        int64_t left = x;
        size_t i = 0;
        for (; text[i] != '\0' && left < fb.width; ++i, left += cell)
            if (left + cell <= 0) first = i + 1;
        count = i;
    }
    for (int r = 0; r < 8; ++r) {
        const int64_t sy1 = y + r * static_cast<int64_t>(scale);
        for (int64_t sy = std::max<int64_t>(sy1, 0);
             sy < std::min<int64_t>(sy1 + scale, fb.height); ++sy) {
            int64_t left = x + static_cast<int64_t>(first) * cell;
            for (size_t i = first; i < count; ++i, left += cell) {
                const auto code = static_cast<unsigned char>(text[i]);
                if (code < 32 || code > 126) continue;
                const glyphrow& g = glyphruns()[code - 32][r];
                for (int k = 0; k < g.count; ++k)
                    clipspan(fb, sy, left + g.from[k] * static_cast<int64_t>(scale),
                             left + (g.to[k] + 1) * static_cast<int64_t>(scale) - 1, span);
            }
        }
    }
}

// A span visitor that paints with one fill.
struct painting {
    const framebuffer& fb;
    const fillspec& fill;
    bool issolid;
    void operator()(int32_t y, int32_t x1, int32_t x2) const {
        fillspan(fb, y, x1, x2, fill, issolid);
    }
};

// A span visitor that collects into a run list.
struct collecting {
    runlist& out;
    void operator()(int32_t y, int32_t x1, int32_t x2) const { out.add(y, x1, x2); }
};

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
    walkline(fb, x1, y1, x2, y2, painting{fb, pen, true});
}

void drawarc(const framebuffer& fb, int32_t cx, int32_t cy, int32_t start, int32_t end,
             int32_t rx, int32_t ry, uint8_t colour) {
    const fillspec pen{.colour = colour};
    walkarc(fb, cx, cy, start, end, rx, ry, painting{fb, pen, true});
}

void fillellipsearea(const framebuffer& fb, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                     const fillspec& fill) {
    walkellipse(fb, cx, cy, rx, ry, painting{fb, fill, solid(fill)});
}

void drawtext(const framebuffer& fb, int32_t x, int32_t y, const char* text, int32_t scale,
              uint8_t colour) {
    const fillspec pen{.colour = colour};
    walktext(fb, x, y, text, scale, painting{fb, pen, true});
}

void runlist::add(int32_t y, int32_t x1, int32_t x2) {
    if (!runs_.empty()) {
        rowrun& last = runs_.back();
        if (y == last.y && x1 <= last.x2 + 1 && x2 + 1 >= last.x1) {
            last.x1 = std::min(last.x1, x1);
            last.x2 = std::max(last.x2, x2);
            return;
        }
        if (order_ == ordered && (y < last.y || (y == last.y && x1 < last.x1)))
            order_ = runs_.size() == 1 && y < last.y ? descending : scattered;
        else if (order_ == descending && y >= last.y)
            order_ = scattered;
    }
    runs_.push_back({y, x1, x2});
}

void runlist::finish() {
    if (order_ == descending) {
        // One run per row, rows falling (a line walked upward): reversed, they rise.
        std::reverse(runs_.begin(), runs_.end());
    } else if (order_ == scattered) {
        std::sort(runs_.begin(), runs_.end(), [](const rowrun& p, const rowrun& q) {
            return p.y != q.y ? p.y < q.y : p.x1 < q.x1;
        });
        size_t n = 0;
        for (const rowrun& r : runs_) {
            if (n > 0 && runs_[n - 1].y == r.y && r.x1 <= runs_[n - 1].x2 + 1)
                runs_[n - 1].x2 = std::max(runs_[n - 1].x2, r.x2);
            else
                runs_[n++] = r;
        }
        runs_.resize(n);
    }
    order_ = ordered;
}

void lineruns(const framebuffer& fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              runlist& out) {
    out.clear();
    walkline(fb, x1, y1, x2, y2, collecting{out});
    out.finish();
}

void arcruns(const framebuffer& fb, int32_t cx, int32_t cy, int32_t start, int32_t end,
             int32_t rx, int32_t ry, runlist& out) {
    out.clear();
    walkarc(fb, cx, cy, start, end, rx, ry, collecting{out});
    out.finish();
}

void quartertable(int32_t a, int32_t b, std::vector<quarterrow>& rows) {
    rows.resize(static_cast<size_t>(b) + 1);
    outlinerows(a, b, [&](int64_t dy, int64_t lo, int64_t hi) {
        rows[static_cast<size_t>(dy)] = {static_cast<int32_t>(lo), static_cast<int32_t>(hi)};
    });
}

void textruns(const framebuffer& fb, int32_t x, int32_t y, const char* text, int32_t scale,
              runlist& out) {
    out.clear();
    walktext(fb, x, y, text, scale, collecting{out});
    out.finish();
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
            const void* before = memrchr(row, border, sx);
            const void* after = std::memchr(row + sx, border, right - sx + 1);
            const int32_t x1 =
                before == nullptr ? 0 : static_cast<int32_t>(static_cast<const uint8_t*>(before) - row) + 1;
            const int32_t x2 =
                after == nullptr ? fb.width - 1 : static_cast<int32_t>(static_cast<const uint8_t*>(after) - row) - 1;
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

}  // namespace platform
