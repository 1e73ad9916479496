#include "platform/rectbatch.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/rasterspan.h"

namespace platform {
namespace {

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

// The rows are swept top to bottom. active_ holds the rectangles crossing the current
// row in the order they were given, which is the order that decides shared pixels; a
// row is planned when that set changes and the plan is reused (or the row above copied)
// until it changes again.
void rectbatch::fill(const framebuffer& fb, const rectfill* rects, size_t count) {
    clipall(fb, rects, count);
    if (live_.empty()) return;
    sortbytop();
    startsweep();
    for (int32_t y = live_.front().y1; next_ < live_.size() || !active_.empty(); ++y) {
        if (active_.empty()) y = std::max(y, live_[next_].y1);  // no rectangle crosses
        admit(y);
        if (wholerows(fb)) {
            y = paintwholerows(fb, y);
            continue;
        }
        const bool fresh = changed_;
        if (fresh) planrow(fb, y);
        copyorreplay(fb, y, fresh);
        if (y == expiry_) retire(y);
    }
}

// Clips every rectangle to the framebuffer, once, and keeps those that are not empty.
void rectbatch::clipall(const framebuffer& fb, const rectfill* rects, size_t count) {
    live_.clear();
    active_.clear();
    live_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const rectfill& r = rects[i];
        const int32_t x1 = std::max(std::min(r.x1, r.x2), int32_t{0});
        const int32_t x2 = std::min(std::max(r.x1, r.x2), fb.width - 1);
        const int32_t y1 = std::max(std::min(r.y1, r.y2), int32_t{0});
        const int32_t y2 = std::min(std::max(r.y1, r.y2), fb.height - 1);
        if (x1 > x2 || y1 > y2) continue;
        live_.push_back(
            {x1, y1, x2, y2, static_cast<uint32_t>(i), solid(r.fill), r.fill.colour, &r.fill});
    }
}

// Orders live_ by first row, the drawing order kept within a row: a counting sort into
// kept storage, where a stable sort would take a buffer from the heap each time.
void rectbatch::sortbytop() {
    auto bytop = [](const clipped& a, const clipped& b) { return a.y1 < b.y1; };
    if (std::is_sorted(live_.begin(), live_.end(), bytop)) return;
    int32_t lo = live_.front().y1;
    int32_t hi = lo;
    for (const clipped& c : live_) {
        lo = std::min(lo, c.y1);
        hi = std::max(hi, c.y1);
    }
    counts_.assign(static_cast<size_t>(hi - lo) + 2, 0);
    for (const clipped& c : live_) ++counts_[static_cast<size_t>(c.y1 - lo) + 1];
    for (size_t r = 1; r < counts_.size(); ++r) counts_[r] += counts_[r - 1];
    scratch_.resize(live_.size());
    for (const clipped& c : live_) scratch_[counts_[static_cast<size_t>(c.y1 - lo)]++] = c;
    live_.swap(scratch_);
}

void rectbatch::startsweep() {
    active_.reserve(live_.size());
    plan_.reserve(live_.size());
    next_ = 0;
    expiry_ = 0;
    copyx1_ = 0;
    copyx2_ = -1;
    changed_ = true;
}

// Moves the rectangles whose first row is y into active_, keeping it in list order.
inline void rectbatch::admit(int32_t y) {
    if (next_ >= live_.size() || live_[next_].y1 != y) return;
    const size_t had = active_.size();
    for (; next_ < live_.size() && live_[next_].y1 == y; ++next_) active_.push_back(live_[next_]);
    // The newcomers arrive in list order already (the sort is stable), and mostly after
    // every rectangle already there.
    if (had > 0 && active_[had - 1].index > active_[had].index) {
        auto byindex = [](const clipped& a, const clipped& b) { return a.index < b.index; };
        scratch_.clear();
        std::merge(active_.begin(), active_.begin() + static_cast<ptrdiff_t>(had),
                   active_.begin() + static_cast<ptrdiff_t>(had), active_.end(),
                   std::back_inserter(scratch_), byindex);
        active_.swap(scratch_);
    }
    changed_ = true;
}

// Whether the row is one solid rectangle from edge to edge.
inline bool rectbatch::wholerows(const framebuffer& fb) const {
    return active_.size() == 1 && active_.front().issolid && active_.front().x1 == 0 &&
           active_.front().x2 == fb.width - 1;
}

// Paints the whole rows of the one active rectangle from y up to the next change as one
// block of memory, and returns the last row painted.
int32_t rectbatch::paintwholerows(const framebuffer& fb, int32_t y) {
    const clipped c = active_.front();
    const int32_t last = next_ < live_.size() ? std::min(c.y2, live_[next_].y1 - 1) : c.y2;
    std::memset(rowptr(fb, y), c.colour,
                static_cast<size_t>(last - y + 1) * static_cast<size_t>(fb.width));
    if (c.y2 == last) active_.clear();
    changed_ = true;
    return last;
}

// Plans row y for the active set: the row's work as a compact list (or a list of
// columns), the row on which the set next loses a member, and whether the rows until
// then can be copied.
void rectbatch::planrow(const framebuffer& fb, int32_t y) {
    changed_ = false;
    expiry_ = fb.height;
    copyx1_ = 0;
    copyx2_ = -1;
    bool allsolid = true;
    int64_t widths = 0;
    int32_t lo = fb.width;
    int32_t hi = -1;
    for (const clipped& c : active_) {
        allsolid = allsolid && c.issolid;
        expiry_ = std::min(expiry_, c.y2);
        widths += c.x2 - c.x1 + 1;
        lo = std::min(lo, c.x1);
        hi = std::max(hi, c.x2);
    }
    // Worth finding out whether the columns are covered without a break only when the
    // same set goes on to the next row and the widths could add up to it.
    if (allsolid && active_.size() > 1 && expiry_ > y && widths >= hi - lo + 1) findcopyspan();
    plan_.clear();
    dots_.clear();
    for (const clipped& c : active_) {
        plan_.push_back({c.x1, c.x2 - c.x1 + 1, c.colour, c.issolid ? nullptr : c.fill});
        if (c.issolid && c.x1 == c.x2 && c.colour == active_.front().colour)
            dots_.push_back(c.x1);
    }
    // All of them single pixels of one colour: replayed as a list of columns.
    if (dots_.size() != active_.size()) dots_.clear();
}

// Sets copyx1_..copyx2_ to the columns the active rectangles cover when they cover one
// unbroken run.
void rectbatch::findcopyspan() {
    runs_.clear();
    for (const clipped& c : active_) runs_.emplace_back(c.x1, c.x2);
    if (!std::is_sorted(runs_.begin(), runs_.end())) std::sort(runs_.begin(), runs_.end());
    int32_t reach = runs_.front().second;
    for (const auto& [r1, r2] : runs_) {
        if (r1 > reach + 1) return;
        reach = std::max(reach, r2);
    }
    copyx1_ = runs_.front().first;
    copyx2_ = reach;
}

inline void rectbatch::replay(const framebuffer& fb, int32_t y, uint8_t* row) const {
    for (const spanop& op : plan_) {
        if (op.pattern == nullptr)
            solidrun(row + op.x, static_cast<size_t>(op.n), op.colour);
        else
            fillspan(fb, y, op.x, op.x + op.n - 1, *op.pattern, false);
    }
}

// Paints row y by the plan: a copy of the row above's columns when the row is not the
// one just planned and the copy applies, else the columns of the dots, or the plan's
// spans again.
inline void rectbatch::copyorreplay(const framebuffer& fb, int32_t y, bool fresh) const {
    uint8_t* row = rowptr(fb, y);
    if (!fresh && copyx1_ <= copyx2_) {
        std::memcpy(row + copyx1_, row - fb.width + copyx1_,
                    static_cast<size_t>(copyx2_ - copyx1_) + 1);
    } else if (!dots_.empty()) {
        replaydots(dots_.data(), dots_.size(), active_.front().colour, row);
    } else {
        replay(fb, y, row);
    }
}

// Drops the rectangles that end on row y.
void rectbatch::retire(int32_t y) {
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [y](const clipped& c) { return c.y2 <= y; }),
                  active_.end());
    changed_ = true;
}

}  // namespace platform
