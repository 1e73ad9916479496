#include "platform/compose.h"

#include <algorithm>
#include <cstring>
#include <bit>
#include <iterator>
#include <limits>
#include <new>

#include "platform/paint.h"

namespace platform {
namespace {

// Columns per block: the unit in which a copied row is mended.
constexpr int32_t blockwidth = 64;

// How much may wait before the kit paints it: bounded, so that a program drawing
// without end never holds more than a few megabytes here.
constexpr size_t maxshapes = 4096;
constexpr size_t maxruns = size_t{1} << 18;

}  // namespace

uint16_t painter::addpattern(const fillspec& fill) {
    if (!patterns_.empty()) {
        const fillspec& last = patterns_.back();
        if (std::equal(std::begin(fill.rows), std::end(fill.rows), std::begin(last.rows)) &&
            fill.colour == last.colour && fill.background == last.background)
            return static_cast<uint16_t>(patterns_.size() - 1);
    }
    patterns_.push_back(fill);
    return static_cast<uint16_t>(patterns_.size() - 1);
}

void painter::rect(const framebuffer& fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   const fillspec& fill) {
    const int32_t left = std::max(std::min(x1, x2), int32_t{0});
    const int32_t right = std::min(std::max(x1, x2), fb.width - 1);
    const int32_t top = std::max(std::min(y1, y2), int32_t{0});
    const int32_t bottom = std::min(std::max(y1, y2), fb.height - 1);
    if (left > right || top > bottom) return;
    const uint16_t pattern = solid(fill) ? nopattern : addpattern(fill);
    shapes_.push_back({top, bottom, left, right, onerun, pattern, fill.colour, pattern != nopattern});
}

void painter::runs(const runlist& list, const fillspec& fill) {
    const std::vector<rowrun>& r = list.runs();
    if (r.empty()) return;
    const size_t hadrows = rowstart_.size();
    const size_t hadruns = runs_.size();
    const size_t hadpatterns = patterns_.size();
    const int32_t top = r.front().y;
    const int32_t bottom = r.back().y;
    try {
        const uint16_t pattern = solid(fill) ? nopattern : addpattern(fill);
        rowstart_.resize(hadrows + static_cast<size_t>(bottom - top) + 2);
        runs_.resize(hadruns + r.size());
        shapes_.push_back({top, bottom, r.front().x1, r.front().x2,
                           static_cast<uint32_t>(hadrows), pattern, fill.colour, true});
    } catch (const std::bad_alloc&) {
        rowstart_.resize(hadrows);
        runs_.resize(hadruns);
        patterns_.resize(hadpatterns);
        throw;
    }
    shape& s = shapes_.back();
    uint32_t* starts = rowstart_.data() + hadrows;
    span* out = runs_.data() + hadruns;
    int32_t y = top;
    for (size_t i = 0; i < r.size(); ++i) {
        while (y <= r[i].y) starts[y++ - top] = static_cast<uint32_t>(hadruns + i);
        out[i] = {r[i].x1, r[i].x2};
        s.x1 = std::min(s.x1, r[i].x1);
        s.x2 = std::max(s.x2, r[i].x2);
    }
    starts[bottom - top + 1] = static_cast<uint32_t>(hadruns + r.size());
}

void painter::ellipse(const framebuffer& fb, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                      const fillspec* area, const fillspec* edge) {
    const int64_t a = rx < 0 ? -static_cast<int64_t>(rx) : rx;
    const int64_t b = ry < 0 ? -static_cast<int64_t>(ry) : ry;
    const int64_t ex = cx;
    const int64_t ey = cy;
    if (ex + a < 0 || ex - a >= fb.width || ey + b < 0 || ey - b >= fb.height) return;
    if (a == 0 || b == 0) {
        // A zero radius leaves the straight segment along the other axis, as area and as
        // outline alike. (Painting the area again, should the outline fail, changes
        // nothing.)
        const auto x1 = static_cast<int32_t>(ex - a);
        const auto x2 = static_cast<int32_t>(ex + a);
        const auto y1 = static_cast<int32_t>(ey - b);
        const auto y2 = static_cast<int32_t>(ey + b);
        if (area != nullptr) rect(fb, x1, y1, x2, y2, *area);
        if (edge != nullptr) rect(fb, x1, y1, x2, y2, *edge);
        return;
    }
    const auto top = static_cast<int32_t>(std::max<int64_t>(ey - b, 0));
    const auto bottom = static_cast<int32_t>(std::min<int64_t>(ey + b, fb.height - 1));
    const auto rows = static_cast<size_t>(bottom - top) + 1;
    const size_t hadshapes = shapes_.size();
    const size_t hadrows = rowstart_.size();
    const size_t hadruns = runs_.size();
    const size_t hadpatterns = patterns_.size();
    const size_t nshapes = (area != nullptr ? 1U : 0U) + (edge != nullptr ? 1U : 0U);
    uint16_t areapattern = nopattern;
    uint16_t edgepattern = nopattern;
    // Everything that can fail comes first; the rows are written afterwards.
    try {
        quartertable(static_cast<int32_t>(a), static_cast<int32_t>(b), quarter_);
        if (area != nullptr && !solid(*area)) areapattern = addpattern(*area);
        if (edge != nullptr && !solid(*edge)) edgepattern = addpattern(*edge);
        shapes_.reserve(hadshapes + nshapes);
        rowstart_.resize(hadrows + nshapes * (rows + 1));
        runs_.resize(hadruns + (area != nullptr ? rows : 0) + (edge != nullptr ? 2 * rows : 0));
    } catch (const std::bad_alloc&) {
        rowstart_.resize(hadrows);
        runs_.resize(hadruns);
        patterns_.resize(hadpatterns);
        throw;
    }
    uint32_t* start = rowstart_.data() + hadrows;
    span* const out = runs_.data();
    const quarterrow* const quarter = quarter_.data();
    auto next = static_cast<uint32_t>(hadruns);
    const int32_t right = fb.width - 1;
    // The centre may lie off the screen, by up to 32768 columns: the edges are worked
    // out in 64 bits and clipped before they are narrowed.
    auto add = [&](int64_t x1, int64_t x2, int32_t& lo, int32_t& hi) {
        if (x1 < 0) x1 = 0;
        if (x2 > right) x2 = right;
        if (x1 > x2) return;
        out[next++] = {static_cast<int32_t>(x1), static_cast<int32_t>(x2)};
        lo = std::min(lo, static_cast<int32_t>(x1));
        hi = std::max(hi, static_cast<int32_t>(x2));
    };
    auto finish = [&](uint16_t pattern, uint8_t colour, int32_t lo, int32_t hi) {
        start[rows] = next;
        if (lo <= hi)  // within the room reserved
            shapes_.push_back({top, bottom, lo, hi,
                               static_cast<uint32_t>(start - rowstart_.data()), pattern, colour,
                               true});
        start += rows + 1;
    };
    if (area != nullptr) {
        int32_t lo = fb.width;
        int32_t hi = -1;
        for (int32_t y = top; y <= bottom; ++y) {
            start[y - top] = next;
            const int64_t dy = y - ey;
            const int32_t h = quarter[dy < 0 ? -dy : dy].hi;
            add(ex - h, ex + h, lo, hi);
        }
        finish(areapattern, area->colour, lo, hi);
    }
    if (edge != nullptr) {
        int32_t lo = fb.width;
        int32_t hi = -1;
        for (int32_t y = top; y <= bottom; ++y) {
            start[y - top] = next;
            const int64_t dy = y - ey;
            const quarterrow q = quarter[dy < 0 ? -dy : dy];
            if (q.lo == 0) {
                add(ex - q.hi, ex + q.hi, lo, hi);
            } else {
                add(ex - q.hi, ex - q.lo, lo, hi);
                add(ex + q.lo, ex + q.hi, lo, hi);
            }
        }
        finish(edgepattern, edge->colour, lo, hi);
    }
    runs_.resize(next);
}

bool painter::full() const {
    return shapes_.size() >= maxshapes || runs_.size() >= maxruns || rowstart_.size() >= maxruns ||
           patterns_.size() >= nopattern;
}

void painter::clear() {
    shapes_.clear();
    rowstart_.clear();
    runs_.clear();
    patterns_.clear();
}

void painter::flush(const framebuffer& fb) {
    if (shapes_.empty()) return;
    // One colour over the whole screen hides everything drawn before it: that is
    // skipped, and the screen filled at once, as one block of memory.
    size_t hidden = 0;
    for (size_t i = 0; i < shapes_.size(); ++i) {
        const shape& s = shapes_[i];
        if (s.rows == onerun && s.pattern == nopattern && s.x1 == 0 && s.y1 == 0 &&
            s.x2 == fb.width - 1 && s.y2 == fb.height - 1)
            hidden = i + 1;
    }
    if (hidden > 0) {
        std::memset(fb.pixels, shapes_[hidden - 1].colour,
                    static_cast<size_t>(fb.width) * static_cast<size_t>(fb.height));
        shapes_.erase(shapes_.begin(), shapes_.begin() + static_cast<ptrdiff_t>(hidden));
        if (shapes_.empty()) {
            clear();
            return;
        }
    }
    try {
        prepare(fb);
    } catch (const std::bad_alloc&) {
        // Nothing is painted yet: one shape after another gives the same picture.
        paintinorder(fb);
        clear();
        return;
    }
    sweep(fb);
    clear();
}

// Takes all the work space the sweep can need before any pixel is written, so that the
// sweep itself cannot fail half way.
void painter::prepare(const framebuffer& fb) {
    const size_t n = shapes_.size();
    ymin_ = std::numeric_limits<int32_t>::max();
    ymax_ = std::numeric_limits<int32_t>::min();
    size_t reach = 0;  // block entries if every shape were active at once
    for (const shape& s : shapes_) {
        ymin_ = std::min(ymin_, s.y1);
        ymax_ = std::max(ymax_, s.y2);
        reach += static_cast<size_t>((s.x2 / blockwidth) - (s.x1 / blockwidth) + 1);
    }
    // Shapes by first row, drawing order kept within a row (a counting sort).
    const auto rows = static_cast<size_t>(ymax_ - ymin_) + 1;
    starts_.assign(rows + 1, 0);
    for (const shape& s : shapes_) ++starts_[static_cast<size_t>(s.y1 - ymin_) + 1];
    for (size_t r = 0; r < rows; ++r) starts_[r + 1] += starts_[r];
    order_.resize(n);
    merged_.resize(rows);  // a cursor per row while ordering; the merge space later
    std::copy(starts_.begin(), starts_.end() - 1, merged_.begin());
    for (size_t i = 0; i < n; ++i)
        order_[merged_[static_cast<size_t>(shapes_[i].y1 - ymin_)]++] = static_cast<uint32_t>(i);
    active_.clear();
    active_.reserve(n);
    merged_.clear();
    merged_.reserve(n);
    varying_.reserve(n);
    plan_.reserve(n);
    dots_.reserve(n);
    width_ = fb.width;
    blocks_ = ((fb.width - 1) / blockwidth) + 1;
    blockstart_.assign(static_cast<size_t>(blocks_) + 1, 0);
    blocklist_.reserve(reach);
    coverbits_.assign(static_cast<size_t>(blocks_), 0);
    cover_.reserve(static_cast<size_t>(fb.width / 2) + 1);
    dirty_.assign(static_cast<size_t>(blocks_), span{0, -1});
    dirtybits_.assign(static_cast<size_t>((blocks_ + 63) / 64), 0);
}

void painter::sweep(const framebuffer& fb) {
    const auto n = static_cast<uint32_t>(shapes_.size());
    expiry_ = std::numeric_limits<int32_t>::max();
    int32_t last = ymin_ - 2;  // the row painted last
    for (int32_t y = ymin_; y <= ymax_; ++y) {
        bool changed = false;
        if (expiry_ < y) {
            // Shapes that ended on the row above leave.
            size_t k = 0;
            int32_t e = std::numeric_limits<int32_t>::max();
            for (const uint32_t i : active_) {
                if (shapes_[i].y2 < y) continue;
                active_[k++] = i;
                e = std::min(e, shapes_[i].y2);
            }
            active_.resize(k);
            expiry_ = e;
            changed = true;
        }
        const uint32_t b = starts_[static_cast<size_t>(y - ymin_)];
        const uint32_t e = starts_[static_cast<size_t>(y - ymin_) + 1];
        if (b != e) {
            // Shapes that start here join, the drawing order kept; mostly they were
            // drawn after every shape already there.
            if (active_.empty() || active_.back() < order_[b]) {
                active_.insert(active_.end(), order_.begin() + b, order_.begin() + e);
            } else {
                merged_.clear();
                std::merge(active_.begin(), active_.end(), order_.begin() + b,
                           order_.begin() + e, std::back_inserter(merged_));
                active_.swap(merged_);
            }
            for (uint32_t j = b; j < e; ++j) expiry_ = std::min(expiry_, shapes_[order_[j]].y2);
            changed = true;
        }
        if (active_.empty()) {
            if (e == n) break;
            y = shapes_[order_[e]].y1 - 1;  // on to the next row where a shape starts
            continue;
        }
        uint8_t* row = rowptr(fb, y);
        if (changed || last != y - 1) {
            rebuild();
            paintall(row, y);
        } else if (copying_) {
            paintsteady(fb, row, y);
        } else {
            paintall(row, y);
        }
        last = y;
    }
}

// The plan for the rows the active shapes cross together: what can be copied from the
// row above, and whether copying is worth it.
void painter::rebuild() {
    varying_.clear();
    plan_.clear();
    dots_.clear();
    blocksready_ = false;
    copying_ = false;
    // Rough costs in instructions: painting every shape on every row, against copying
    // what the unvarying ones cover and mending where the others change.
    int64_t paintcost = 0;
    bool anycover = false;
    for (const uint32_t i : active_) {
        const shape& s = shapes_[i];
        if (s.varying) {
            varying_.push_back(i);
            if (s.rows == onerun)
                plan_.push_back({step::pattern, 0, s.pattern, s.x1, s.x2 - s.x1 + 1, i});
            else
                plan_.push_back({step::shape, 0, 0, 0, 0, i});
            paintcost += 16 + (s.x2 - s.x1) / 32;
            continue;
        }
        anycover = true;
        if (s.x1 == s.x2) {
            // Single pixels of one colour in a row of steps are one list.
            if (!plan_.empty() && plan_.back().kind == step::dots && plan_.back().colour == s.colour) {
                ++plan_.back().n;
            } else {
                plan_.push_back({step::dots, s.colour, 0, static_cast<int32_t>(dots_.size()), 1, i});
                paintcost += 8;
            }
            dots_.push_back(s.x1);
            paintcost += 2;
            continue;
        }
        plan_.push_back({step::run, s.colour, 0, s.x1, s.x2 - s.x1 + 1, i});
        paintcost += 8 + (s.x2 - s.x1) / 32;
    }
    if (!anycover || paintcost < 200) return;
    std::fill(coverbits_.begin(), coverbits_.end(), 0);
    for (const uint32_t i : active_) {
        const shape& s = shapes_[i];
        if (s.varying) continue;
        const int32_t w1 = s.x1 / blockwidth;
        const int32_t w2 = s.x2 / blockwidth;
        const uint64_t head = ~uint64_t{0} << (s.x1 & 63);
        const uint64_t tail = ~uint64_t{0} >> (63 - (s.x2 & 63));
        if (w1 == w2) {
            coverbits_[static_cast<size_t>(w1)] |= head & tail;
            continue;
        }
        coverbits_[static_cast<size_t>(w1)] |= head;
        for (int32_t w = w1 + 1; w < w2; ++w) coverbits_[static_cast<size_t>(w)] = ~uint64_t{0};
        coverbits_[static_cast<size_t>(w2)] |= tail;
    }
    // The covered columns as spans, from the bits.
    cover_.clear();
    int64_t copycost = 50 * static_cast<int64_t>(varying_.size());
    int32_t start = -1;
    for (int32_t w = 0; w < blocks_; ++w) {
        const uint64_t bits = coverbits_[static_cast<size_t>(w)];
        const int32_t base = w * blockwidth;
        int32_t at = 0;
        while (at < 64) {
            // Looking for the next set bit outside a span, the next clear one inside.
            const uint64_t rest = (start < 0 ? bits : ~bits) >> at;
            if (rest == 0) break;
            at += std::countr_zero(rest);
            if (start < 0) {
                start = base + at;
            } else {
                cover_.push_back({start, base + at - 1});
                copycost += 24 + (base + at - 1 - start) / 32;
                start = -1;
            }
        }
    }
    if (start >= 0) {
        cover_.push_back({start, width_ - 1});
        copycost += 24 + (width_ - 1 - start) / 32;
    }
    wholecover_ = cover_.size() == 1 && cover_[0].x1 == 0 && cover_[0].x2 == width_ - 1;
    copying_ = copycost < paintcost;
}

// The active shapes reaching each block, in drawing order; made when a copied row first
// needs mending.
void painter::buildblocks() {
    std::fill(blockstart_.begin(), blockstart_.end(), 0);
    for (const uint32_t i : active_) {
        const shape& s = shapes_[i];
        for (int32_t bl = s.x1 / blockwidth; bl <= s.x2 / blockwidth; ++bl)
            ++blockstart_[static_cast<size_t>(bl) + 1];
    }
    for (size_t bl = 0; bl < static_cast<size_t>(blocks_); ++bl)
        blockstart_[bl + 1] += blockstart_[bl];
    blocklist_.resize(blockstart_.back());
    for (const uint32_t i : active_) {
        const shape& s = shapes_[i];
        for (int32_t bl = s.x1 / blockwidth; bl <= s.x2 / blockwidth; ++bl)
            blocklist_[blockstart_[static_cast<size_t>(bl)]++] = i;
    }
    // Each start was moved on to the next block's: move them back.
    for (size_t bl = static_cast<size_t>(blocks_); bl > 0; --bl)
        blockstart_[bl] = blockstart_[bl - 1];
    blockstart_[0] = 0;
    blocksready_ = true;
}

inline void painter::paintspan(const shape& s, uint8_t* row, int32_t y, int32_t x1,
                               int32_t x2) const {
    if (x1 > x2) return;
    if (s.pattern == nopattern)
        solidrun(row + x1, static_cast<size_t>(x2 - x1) + 1, s.colour);
    else
        patternrun(row, y, x1, x2, patterns_[s.pattern]);
}

inline void painter::paintshape(const shape& s, uint8_t* row, int32_t y, int32_t cx1,
                                int32_t cx2) const {
    if (s.rows == onerun) {
        paintspan(s, row, y, std::max(s.x1, cx1), std::min(s.x2, cx2));
        return;
    }
    const size_t k = s.rows + static_cast<size_t>(y - s.y1);
    for (uint32_t r = rowstart_[k]; r < rowstart_[k + 1]; ++r)
        paintspan(s, row, y, std::max(runs_[r].x1, cx1), std::min(runs_[r].x2, cx2));
}

void painter::paintall(uint8_t* row, int32_t y) const {
    // The tables are read through local pointers: the compiler must assume that a byte
    // written to the row may be any other object, and would otherwise fetch each
    // table's address again after every write.
    const op* o = plan_.data();
    const op* const end = o + plan_.size();
    const shape* const shapes = shapes_.data();
    const uint32_t* const rowstart = rowstart_.data();
    const span* const runs = runs_.data();
    const int32_t* const dots = dots_.data();
    const fillspec* const patterns = patterns_.data();
    for (; o != end; ++o) {
        switch (o->kind) {
            case step::run:
                solidrun(row + o->x, static_cast<size_t>(o->n), o->colour);
                break;
            case step::pattern:
                patternrun(row, y, o->x, o->x + o->n - 1, patterns[o->pattern]);
                break;
            case step::dots: {
                // Read ahead of the writes: a read that follows stores to addresses the
                // processor cannot yet tell apart from it may be held back.
                const int32_t* xs = dots + o->x;
                const int32_t* const xend = xs + o->n;
                const uint8_t c = o->colour;
                for (; xs + 4 <= xend; xs += 4) {
                    const int32_t a = xs[0], b = xs[1], d = xs[2], e = xs[3];
                    row[a] = c;
                    row[b] = c;
                    row[d] = c;
                    row[e] = c;
                }
                for (; xs != xend; ++xs) row[*xs] = c;
                break;
            }
            case step::shape: {
                const shape& s = shapes[o->shape];
                const size_t k = s.rows + static_cast<size_t>(y - s.y1);
                const span* r = runs + rowstart[k];
                const span* const rend = runs + rowstart[k + 1];
                if (s.pattern == nopattern) {
                    const uint8_t c = s.colour;
                    for (; r != rend; ++r)
                        solidrun(row + r->x1, static_cast<size_t>(r->x2 - r->x1) + 1, c);
                } else {
                    const fillspec& f = patterns[s.pattern];
                    for (; r != rend; ++r) patternrun(row, y, r->x1, r->x2, f);
                }
                break;
            }
        }
    }
}

inline void painter::markdirty(int32_t x1, int32_t x2) {
    for (int32_t bl = x1 / blockwidth; bl <= x2 / blockwidth; ++bl) {
        const int32_t bx1 = bl * blockwidth;
        const int32_t lo = std::max(x1, bx1);
        const int32_t hi = std::min(x2, bx1 + blockwidth - 1);
        uint64_t& word = dirtybits_[static_cast<size_t>(bl >> 6)];
        const uint64_t bit = uint64_t{1} << (bl & 63);
        span& d = dirty_[static_cast<size_t>(bl)];
        if ((word & bit) == 0) {
            word |= bit;
            d = {lo, hi};
        } else {
            d.x1 = std::min(d.x1, lo);
            d.x2 = std::max(d.x2, hi);
        }
    }
}

// Whether columns x1..x2 lie inside one span of the cover.
inline bool painter::covered(int32_t x1, int32_t x2) const {
    if (wholecover_) return true;
    auto after = std::upper_bound(cover_.begin(), cover_.end(), x1,
                                  [](int32_t x, const span& c) { return x < c.x1; });
    if (after == cover_.begin()) return false;
    --after;
    return after->x2 >= x2;
}

// A row crossed by the same shapes as the row above: the columns that unvarying shapes
// cover come out as they did there, so they are copied; then wherever a varying shape's
// pixels differ from the row above, or lie where nothing was copied, the columns are
// painted afresh with all the shapes that reach their block.
void painter::paintsteady(const framebuffer& fb, uint8_t* row, int32_t y) {
    const uint8_t* above = row - fb.width;
    for (const span& c : cover_)
        std::memcpy(row + c.x1, above + c.x1, static_cast<size_t>(c.x2 - c.x1) + 1);
    bool any = false;
    for (const uint32_t i : varying_) {
        const shape& s = shapes_[i];
        if (s.rows == onerun) {  // a patterned rectangle: its pattern row changes
            markdirty(s.x1, s.x2);
            any = true;
            continue;
        }
        const size_t k = s.rows + static_cast<size_t>(y - s.y1);
        const uint32_t now = rowstart_[k];
        const uint32_t nowend = rowstart_[k + 1];
        // The shape was active on the row above too, so that row's runs are its own.
        const uint32_t before = rowstart_[k - 1];
        if (s.pattern != nopattern) {
            // A pattern differs from row to row: where it lies now and where it lay on
            // the row above (copied here) are painted afresh.
            for (uint32_t r = before; r < nowend; ++r) markdirty(runs_[r].x1, runs_[r].x2);
            any = any || before != nowend;
            continue;
        }
        if (nowend - now == now - before) {
            // Where two runs differ, the difference lies between their left edges or
            // between their right edges.
            for (uint32_t r = now, p = before; r < nowend; ++r, ++p) {
                const span a = runs_[r];
                const span b = runs_[p];
                if (a.x1 != b.x1) markdirty(std::min(a.x1, b.x1), std::max(a.x1, b.x1));
                if (a.x2 != b.x2) markdirty(std::min(a.x2, b.x2), std::max(a.x2, b.x2));
                any = any || a.x1 != b.x1 || a.x2 != b.x2;
            }
        } else {
            int32_t lo = std::numeric_limits<int32_t>::max();
            int32_t hi = -1;
            for (uint32_t r = before; r < nowend; ++r) {
                lo = std::min(lo, runs_[r].x1);
                hi = std::max(hi, runs_[r].x2);
            }
            markdirty(lo, hi);
            any = true;
        }
        // Pixels of the shape where nothing was copied must be painted all the same.
        for (uint32_t r = now; r < nowend; ++r) {
            if (covered(runs_[r].x1, runs_[r].x2)) continue;
            markdirty(runs_[r].x1, runs_[r].x2);
            any = true;
        }
    }
    if (!any) return;
    if (!blocksready_) buildblocks();
    for (size_t w = 0; w < dirtybits_.size(); ++w) {
        uint64_t bits = dirtybits_[w];
        dirtybits_[w] = 0;
        while (bits != 0) {
            const auto bl = static_cast<size_t>(w * 64 + static_cast<size_t>(std::countr_zero(bits)));
            bits &= bits - 1;
            const span d = dirty_[bl];
            for (uint32_t j = blockstart_[bl]; j < blockstart_[bl + 1]; ++j)
                paintshape(shapes_[blocklist_[j]], row, y, d.x1, d.x2);
        }
    }
}

void painter::paintinorder(const framebuffer& fb) const {
    for (const shape& s : shapes_)
        for (int32_t y = s.y1; y <= s.y2; ++y) paintshape(s, rowptr(fb, y), y, s.x1, s.x2);
}

}  // namespace platform
