#include "platform/scaler.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// The source pixel an output pixel reads last along the axis.
int32_t lastread(const tap& t) { return t.weight != 0 ? t.b : t.a; }

uint32_t* rowat(void* pixels, ptrdiff_t pitch, int32_t y) {
    return static_cast<uint32_t*>(
        static_cast<void*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch));
}

#if defined(__SSE2__)
// mix() on four pixels at once, in 16-bit lanes: the same sums, so the same result.
// `wq` holds each pixel's weight in its four channel lanes, `wp` 256 less that.
inline __m128i mix4(__m128i p, __m128i q, __m128i wplow, __m128i wqlow, __m128i wphigh,
                    __m128i wqhigh) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const auto blend = [&](__m128i a, __m128i b, __m128i wp, __m128i wq) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wp), _mm_mullo_epi16(b, wq)), half), 8);
    };
    const __m128i low = blend(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero), wplow, wqlow);
    const __m128i high =
        blend(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero), wphigh, wqhigh);
    return _mm_packus_epi16(low, high);
}
#endif

// to[i] = mix(p[i], q[i], weight) for i < n.
void mixrows(const uint32_t* p, const uint32_t* q, uint32_t weight, uint32_t* to, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i wq = _mm_set1_epi16(static_cast<int16_t>(weight));
    const __m128i wp = _mm_set1_epi16(static_cast<int16_t>(256 - weight));
    for (; i + 4 <= n; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), mix4(a, b, wp, wq, wp, wq));
    }
#endif
    for (; i < n; ++i) to[i] = mix(p[i], q[i], weight);
}

// to[i] = mix(from[t[i].a], from[t[i].b], t[i].weight) for i < n.
void mixtaps(const uint32_t* from, const tap* t, uint32_t* to, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i full = _mm_set1_epi16(256);
    for (; i + 4 <= n; i += 4, t += 4) {
        const auto word = [](const uint32_t* at) { return static_cast<int32_t>(*at); };
        const __m128i a = _mm_set_epi32(word(from + t[3].a), word(from + t[2].a),
                                        word(from + t[1].a), word(from + t[0].a));
        const __m128i b = _mm_set_epi32(word(from + t[3].b), word(from + t[2].b),
                                        word(from + t[1].b), word(from + t[0].b));
        const auto lanes = [](uint32_t w0, uint32_t w1) {
            const auto v = [](uint32_t w) { return static_cast<int16_t>(w); };
            return _mm_set_epi16(v(w1), v(w1), v(w1), v(w1), v(w0), v(w0), v(w0), v(w0));
        };
        const __m128i wqlow = lanes(t[0].weight, t[1].weight);
        const __m128i wqhigh = lanes(t[2].weight, t[3].weight);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         mix4(a, b, _mm_sub_epi16(full, wqlow), wqlow,
                              _mm_sub_epi16(full, wqhigh), wqhigh));
    }
#endif
    for (; i < n; ++i, ++t)
        to[i] = mix(from[static_cast<size_t>(t->a)], from[static_cast<size_t>(t->b)], t->weight);
}

// How many bands a large composition is shared out in: the processors, up to
// `mostbands`. Asked once (it reads a file).
int32_t sharedout() {
#ifdef __EMSCRIPTEN__
    return 1;  // the page is built without threads
#else
    static const auto bands = static_cast<int32_t>(std::clamp(
        std::thread::hardware_concurrency(), 1U, static_cast<unsigned>(scaler::mostbands)));
    return bands;
#endif
}

}  // namespace

void scaleaxis::setup(int32_t source, int32_t offset, int32_t length, int32_t factor,
                      bool smooth) {
    offset_ = offset;
    filtered_ = false;
    taps_.assign(static_cast<size_t>(std::max(length, 0)), tap{});
    if (source <= 0 || length <= 0) return;
    const int64_t k = std::max(factor, 1);
    const int64_t magnified = k * source;
    const int64_t n = length;
    for (int64_t o = 0; o < n; ++o) {
        tap& t = taps_[static_cast<size_t>(o)];
        if (!smooth) {
            t.a = t.b = static_cast<int32_t>(std::min<int64_t>(o / k, source - 1));
            continue;
        }
        // The centre of output pixel o in the magnified picture's pixels, less half a
        // pixel: (2o + 1) M / 2n - 1/2 = ((2o + 1) M - n) / 2n.
        const int64_t at = (2 * o + 1) * magnified - n;
        int64_t first = 0;
        int64_t weight = 0;
        if (at > 0) {
            first = at / (2 * n);
            weight = (at % (2 * n) * 256 + n) / (2 * n);
            if (weight == 256) {
                ++first;
                weight = 0;
            }
        }
        if (first >= magnified - 1) {
            first = magnified - 1;
            weight = 0;
        }
        t.a = static_cast<int32_t>(first / k);
        t.b = static_cast<int32_t>((first + 1) / k);
        t.weight = static_cast<uint32_t>(weight);
        if (t.weight == 0 || t.b == t.a) {
            t.b = t.a;
            t.weight = 0;
        }
        filtered_ = filtered_ || t.weight != 0;
    }
}

void scaleaxis::reach(int32_t s0, int32_t s1, int32_t& o0, int32_t& o1) const {
    const auto from = std::partition_point(taps_.begin(), taps_.end(),
                                           [s0](const tap& t) { return lastread(t) < s0; });
    const auto to =
        std::partition_point(from, taps_.end(), [s1](const tap& t) { return t.a < s1; });
    o0 = offset_ + static_cast<int32_t>(from - taps_.begin());
    o1 = offset_ + static_cast<int32_t>(to - taps_.begin());
}

void scaler::setup(const placement& p, int32_t srcw, int32_t srch, int32_t outw,
                   int32_t outh) {
    placed_ = p;
    srcw_ = srcw;
    srch_ = srch;
    outw_ = std::max(outw, 0);
    outh_ = std::max(outh, 0);
    across_.setup(srcw, p.x, p.w, p.factorx, p.smooth);
    down_.setup(srch, p.y, p.h, p.factory, p.smooth);
    work_ = makework();
}

bool scaler::matches(const placement& p, int32_t srcw, int32_t srch, int32_t outw,
                     int32_t outh) const {
    return p == placed_ && srcw == srcw_ && srch == srch_ && outw == outw_ && outh == outh_;
}

area scaler::outputof(const area& source) const {
    const area s = common(source, area{0, 0, srcw_, srch_});
    if (s.empty()) return {};
    area out;
    across_.reach(s.x0, s.x1, out.x0, out.x1);
    down_.reach(s.y0, s.y1, out.y0, out.y1);
    return common(out, area{0, 0, outw_, outh_});
}

// Framebuffer row y filtered across for the output columns [x0, x1) of the placement,
// indexed from x0; the last two rows made are kept in `w`.
const uint32_t* scaler::row(work& w, const framebuffer& fb, const palette32& palette,
                            int32_t y, int32_t x0, int32_t x1) const {
    for (size_t i = 0; i < 2; ++i) {
        if (w.rowof[i] == y) {
            w.next = i ^ 1;  // the other one goes first, so a pair in use stays
            return w.rows[i].data();
        }
    }
    const size_t i = w.next;
    w.next = i ^ 1;
    w.rowof[i] = y;
    const int32_t first = across_.at(x0 - placed_.x).a;
    const int32_t last = lastread(across_.at(x1 - 1 - placed_.x));
    const uint8_t* src = fb.pixels + static_cast<size_t>(y) * static_cast<size_t>(fb.width);
    uint32_t* expanded = w.expanded.data();
    for (int32_t x = first; x <= last; ++x) expanded[x] = palette[src[x]];
    uint32_t* to = w.rows[i].data();
    const tap* t = &across_.at(x0 - placed_.x);
    const auto n = static_cast<size_t>(x1 - x0);
    if (across_.filtered()) {
        // Without a branch: a tap of weight 0 reads b == a, and mixing it with itself is
        // exact.
        mixtaps(expanded, t, to, n);
    } else {
        for (size_t k = 0; k < n; ++k) to[k] = expanded[t[k].a];
    }
    return to;
}

void scaler::band(work& w, const framebuffer& fb, const palette32& palette, uint32_t black,
                  const area& o, void* pixels, ptrdiff_t pitch) const {
    // The columns of `o` inside the placement; the rest of each row is black.
    const area inner = common(o, area{placed_.x, placed_.y, placed_.x + placed_.w,
                                      placed_.y + placed_.h});
    const int32_t cx0 = inner.empty() ? o.x0 : inner.x0;
    const int32_t cx1 = inner.empty() ? o.x0 : inner.x1;
    const auto width = static_cast<size_t>(cx1 - cx0);
    w.rowof[0] = w.rowof[1] = -1;
    const tap* previous = nullptr;
    for (int32_t y = o.y0; y < o.y1; ++y) {
        uint32_t* line = rowat(pixels, pitch, y);
        const bool inside = y >= inner.y0 && y < inner.y1 && width > 0;
        std::fill(line + o.x0, line + (inside ? cx0 : o.x1), black);
        if (!inside) {
            previous = nullptr;
            continue;
        }
        std::fill(line + cx1, line + o.x1, black);
        const tap& t = down_.at(y - placed_.y);
        if (previous != nullptr && *previous == t) {
            // The same rows as the line above, which this band has just written.
            std::memcpy(line + cx0, rowat(pixels, pitch, y - 1) + cx0, width * sizeof(uint32_t));
            continue;
        }
        previous = &t;
        if (t.weight == 0 && !across_.filtered()) {
            // Whole factors: each output pixel is one framebuffer pixel, written at once.
            const uint8_t* src =
                fb.pixels + static_cast<size_t>(t.a) * static_cast<size_t>(fb.width);
            const tap* at = &across_.at(cx0 - placed_.x);
            uint32_t* to = line + cx0;
            for (size_t k = 0; k < width; ++k) to[k] = palette[src[at[k].a]];
            continue;
        }
        const uint32_t* upper = row(w, fb, palette, t.a, cx0, cx1);
        if (t.weight == 0) {
            std::memcpy(line + cx0, upper, width * sizeof(uint32_t));
            continue;
        }
        const uint32_t* lower = row(w, fb, palette, t.b, cx0, cx1);
        mixrows(upper, lower, t.weight, line + cx0, width);
    }
}

scaler::work scaler::makework() const {
    work w;
    w.expanded.assign(static_cast<size_t>(std::max(srcw_, 0)), 0);
    for (auto& r : w.rows) r.assign(static_cast<size_t>(std::max(placed_.w, 0)), 0);
    return w;
}

void scaler::compose(const framebuffer& fb, const palette32& palette, uint32_t black,
                     const area& out, void* pixels, ptrdiff_t pitch) {
    const area o = common(out, area{0, 0, outw_, outh_});
    if (o.empty() || fb.width != srcw_ || fb.height != srch_) return;
    // A large area (a whole output, the first picture) goes in bands on several threads:
    // besides the arithmetic, every page of a new surface faults in as it is first
    // written. A band that no thread could be started for is left to this one.
    const auto bands = o.size() < parallelfrom ? 1 : sharedout();
    const auto edge = [&](int32_t b) { return o.y0 + (o.y1 - o.y0) * b / bands; };
    std::vector<work> works;
    std::vector<std::thread> helpers;
    int32_t started = 0;  // bands 1 to `started` are on threads of their own
    try {
        works.reserve(static_cast<size_t>(bands));
        helpers.reserve(static_cast<size_t>(bands));
        for (int32_t b = 1; b < bands; ++b) {
            works.push_back(makework());
            const area part{o.x0, edge(b), o.x1, edge(b + 1)};
            helpers.emplace_back([this, &w = works.back(), &fb, &palette, black, part, pixels,
                                  pitch] { band(w, fb, palette, black, part, pixels, pitch); });
            started = b;
        }
    } catch (const std::exception&) {
    }
    band(work_, fb, palette, black, area{o.x0, o.y0, o.x1, edge(1)}, pixels, pitch);
    for (int32_t b = started + 1; b < bands; ++b)
        band(work_, fb, palette, black, area{o.x0, edge(b), o.x1, edge(b + 1)}, pixels, pitch);
    for (std::thread& t : helpers) t.join();
}

}  // namespace platform
