// The output's 32-bit pixels from the kit's framebuffer at any placement (placement.h):
// whole factors per axis (one card pixel per output pixel, blocks of k x k, an integer
// scale) and the filtered fit, written a rectangle at a time, so that a change of the
// framebuffer costs the output pixels it reaches and no more.
//
// The filtered fit first repeats each pixel by the whole factors and then takes the
// magnified picture to the placement's size with a bilinear filter, sampled at the
// centre of each output pixel with 1/256 weights and the edge pixels held beyond the
// edge: what a GPU's linear texture filtering of the magnified picture gives. An output
// pixel therefore reads one to four framebuffer pixels, and only those. Every axis keeps
// a table of what each of its output pixels reads; both the composition and the mapping
// from a changed area to the output pixels it reaches come from that one table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/compose.h"
#include "platform/damage.h"
#include "platform/placement.h"
#include "platform/raster.h"

namespace platform {

// What one output pixel of an axis reads: source pixel a, and with weight/256 source
// pixel b (weight 0: a alone, and b == a).
struct tap {
    int32_t a = 0;
    int32_t b = 0;
    uint32_t weight = 0;
    bool operator==(const tap&) const = default;
};

class scaleaxis {
public:
    // `source` pixels shown on the output pixels offset <= o < offset + length: each
    // repeated `factor` times, then filtered to the length when `smooth`.
    void setup(int32_t source, int32_t offset, int32_t length, int32_t factor, bool smooth);

    int32_t length() const { return static_cast<int32_t>(taps_.size()); }
    // What output pixel offset + i reads, 0 <= i < length().
    const tap& at(int32_t i) const { return taps_[static_cast<size_t>(i)]; }
    // Whether any output pixel mixes two source pixels.
    bool filtered() const { return filtered_; }

    // The output pixels [o0, o1) that read any of the source pixels [s0, s1): exactly
    // those, since what they read only moves forward along the axis. Empty (o0 == o1)
    // when none does.
    void reach(int32_t s0, int32_t s1, int32_t& o0, int32_t& o1) const;

private:
    int32_t offset_ = 0;
    bool filtered_ = false;
    std::vector<tap> taps_;
};

class scaler {
public:
    // A framebuffer of srcw x srch shown at `p` on an output of outw x outh; the output
    // beyond the placement is black.
    void setup(const placement& p, int32_t srcw, int32_t srch, int32_t outw, int32_t outh);

    bool matches(const placement& p, int32_t srcw, int32_t srch, int32_t outw,
                 int32_t outh) const;

    int32_t outwidth() const { return outw_; }
    int32_t outheight() const { return outh_; }

    // From this many pixels on, a compose is shared out among up to `mostbands` threads.
    static constexpr int64_t parallelfrom = int64_t{1} << 19;
    static constexpr int32_t mostbands = 4;

    // The output pixels that a change of the framebuffer's `source` area reaches (empty
    // when it reaches none).
    area outputof(const area& source) const;

    // Writes the output pixels of `out` (clipped to the output) from `fb` (srcw x srch)
    // through `palette`, `black` beyond the placement, into `pixels`, rows `pitch` bytes
    // apart. Colours are 32-bit with 8-bit channels in any order.
    void compose(const framebuffer& fb, const palette32& palette, uint32_t black,
                 const area& out, void* pixels, ptrdiff_t pitch);

private:
    // Work rows for one band: a framebuffer row through the palette, and two rows
    // filtered across, with the framebuffer row each holds.
    struct work {
        std::vector<uint32_t> expanded;
        std::array<std::vector<uint32_t>, 2> rows;
        std::array<int32_t, 2> rowof{-1, -1};
        size_t next = 0;
    };
    work makework() const;
    const uint32_t* row(work& w, const framebuffer& fb, const palette32& palette, int32_t y,
                        int32_t x0, int32_t x1) const;
    void band(work& w, const framebuffer& fb, const palette32& palette, uint32_t black,
              const area& o, void* pixels, ptrdiff_t pitch) const;

    placement placed_;
    int32_t srcw_ = 0;
    int32_t srch_ = 0;
    int32_t outw_ = 0;
    int32_t outh_ = 0;
    scaleaxis across_;
    scaleaxis down_;
    work work_;  // this thread's
};

// p and q mixed, weight/256 of q (0 to 256), each 8-bit channel rounded to nearest.
inline uint32_t mix(uint32_t p, uint32_t q, uint32_t weight) {
    const uint32_t keep = 256 - weight;
    const uint32_t lowlanes =
        (((p & 0x00FF00FFU) * keep + (q & 0x00FF00FFU) * weight + 0x00800080U) >> 8) &
        0x00FF00FFU;
    const uint32_t highlanes =
        (((p >> 8) & 0x00FF00FFU) * keep + ((q >> 8) & 0x00FF00FFU) * weight + 0x00800080U) &
        0xFF00FF00U;
    return lowlanes | highlanes;
}

}  // namespace platform
