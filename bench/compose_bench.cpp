// The screen layer's composition, against a memset of the same output:
// compose/whole/CASE composes the whole output once (the first picture, a new window
// size), compose/tick/CASE what one second of the clock changes, and
// memset/output/WxH writes every byte of a 32-bit output of that size once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/compose.h"
#include "platform/damage.h"
#include "platform/drivers.h"
#include "platform/graphics.h"
#include "platform/placement.h"
#include "platform/scaler.h"

namespace {

struct setup {
    platform::scaler composer;
    std::vector<uint8_t> source;
    std::vector<uint32_t> output;
    platform::framebuffer fb;
    platform::palette32 palette{};
    int32_t outw, outh;

    setup(int16_t code, int16_t mode, int32_t w, int32_t h) : outw(w), outh(h) {
        const platform::modeinfo& m = *platform::findmode(code, mode);
        source.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.height));
        for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 / 64);
        fb = {m.width, m.height, source.data()};
        output.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        palette = platform::opaquepalette(m);
        composer.setup(platform::place(m, w, h), m.width, m.height, w, h);
    }

    void compose(const platform::area& a) {
        composer.compose(fb, palette, 0xFF000000U, a, output.data(),
                         static_cast<ptrdiff_t>(outw) * 4);
    }
};

void whole(benchmark::State& state, int16_t code, int16_t mode, int32_t w, int32_t h) {
    setup s(code, mode, w, h);
    for (auto _ : state) {
        s.compose({0, 0, w, h});
        benchmark::DoNotOptimize(s.output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w * h * 4);
}

// The seconds field of the VGAHI card: two character cells and the bar behind them.
void tick(benchmark::State& state, int32_t w, int32_t h) {
    setup s(drivercode::vga, modecode::vgahi, w, h);
    const platform::area field{351, 80, 368, 105};
    for (auto _ : state) {
        s.compose(s.composer.outputof(field));
        benchmark::DoNotOptimize(s.output.data());
        benchmark::ClobberMemory();
    }
}

void memsetoutput(benchmark::State& state, int32_t w, int32_t h) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    int value = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), value, pixels.size() * 4);
        value = (value + 1) & 0xFF;
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w * h * 4);
}

// VGAHI filtered to fit 1920 x 1080 and 3840 x 2160, in a window of twice its size, and
// IBM8514HI (factor 1, filtered) in 1920 x 1080.
const bool registered = [] {
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("compose/whole/VGAHI/1920x1080", whole, int16_t{drivercode::vga},
                      int16_t{modecode::vgahi}, 1920, 1080);
    RegisterBenchmark("compose/whole/VGAHI/3840x2160", whole, int16_t{drivercode::vga},
                      int16_t{modecode::vgahi}, 3840, 2160);
    RegisterBenchmark("compose/whole/VGAHI/1280x960", whole, int16_t{drivercode::vga},
                      int16_t{modecode::vgahi}, 1280, 960);
    RegisterBenchmark("compose/whole/IBM8514HI/1920x1080", whole, int16_t{drivercode::ibm8514},
                      int16_t{modecode::ibm8514hi}, 1920, 1080);
    RegisterBenchmark("compose/tick/VGAHI/1920x1080", tick, 1920, 1080);
    RegisterBenchmark("compose/tick/VGAHI/3840x2160", tick, 3840, 2160);
    RegisterBenchmark("memset/output/1920x1080", memsetoutput, 1920, 1080);
    RegisterBenchmark("memset/output/3840x2160", memsetoutput, 3840, 2160);
    RegisterBenchmark("memset/output/1280x960", memsetoutput, 1280, 960);
    return true;
}();

}  // namespace
