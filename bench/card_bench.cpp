// The cost of drawing the whole card in every mode, against one memset of the same
// framebuffer: card/MODENAME draws the elements from the background to the caption and
// one pass of the clock; memset/MODENAME writes every byte of the framebuffer once;
// base/IBM8514HI draws the base layer and the frame alone at 1024 x 768.
// card/size/WxH draws the IBM8514HI card given the size W x H (--size), and
// memset/size/WxH writes its framebuffer once: W x H, or W/k x H/k where the card is
// drawn in k x k blocks (7680 x 4320 is a 3840 x 2160 framebuffer). The card's cost
// should grow with its pixels and no faster: card/size/3840x2160 over memset/size/3840x2160
// no more than card/IBM8514HI over memset/IBM8514HI.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "card/card.h"
#include "clock/clock.h"
#include "geometry/metrics.h"
#include "platform/cardsize.h"
#include "platform/display.h"
#include "platform/drivers.h"
#include "platform/graphics.h"
#include "platform/services.h"
#include "run/run.h"
#include "run/shared.h"
#include "support/memdisplay.h"

namespace {

// The same time at every reading, so every pass costs the same.
class fixedtime final : public platform::timesource {
public:
    void now(timeofday& t) override { t = timeofday{12, 34, 56, 0}; }
    void pause(uint32_t /*milliseconds*/) override {}
};

// The whole card and one pass of the clock.
void wholecard() {
    drawcard();
    clockstep();
}

// The base layer and the frame alone: background, disc, windows, grid and border.
void basecard() {
    background();
    disc();
    discwindows();
    grid();
    setcolor(15);
    border();
    platform::kitflush();
}

void cardbench(benchmark::State& state, int16_t code, int16_t mode, void (*draw)(),
               platform::sizing size = {}) {
    // No key at the first look after `looks` is set back, one at every later look: the
    // clock draws its three fields once and returns.
    testsupport::memdisplay layer;
    layer.quietlooks = 1;
    fixedtime clock;
    platform::usedisplay(&layer);
    platform::usetimesource(&clock);
    platform::usesizing(size);
    registerdrivers();

    graphdriver = code;
    graphmode = mode;
    initgraph(&graphdriver, &graphmode, "");
    if (graphresult() != 0) {
        state.SkipWithError("initgraph refused the mode");
    } else {
        metricsstep();
        for (auto _ : state) {
            layer.looks = 0;
            draw();
            benchmark::DoNotOptimize(layer.fb.pixels);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * layer.fb.width *
                                layer.fb.height);
        restorecrtmode();
    }
    platform::usesizing({});
    platform::usetimesource(nullptr);
    platform::usedisplay(nullptr);
}

void memsetbench(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> pixels(bytes);
    int value = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), value, bytes);
        value = (value + 1) & 0xFF;
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes));
}

}  // namespace

int main(int argc, char** argv) {
    for (const platform::adapter& a : platform::adapters()) {
        for (const platform::modeinfo& m : a.modes) {
            const std::string name = std::string("card/") + m.name;
            benchmark::RegisterBenchmark(name.c_str(), cardbench, a.code, m.mode, wholecard,
                                         platform::sizing{});
        }
    }
    // The base card at 1024 x 768, against the same memset.
    benchmark::RegisterBenchmark("base/IBM8514HI", cardbench, int16_t{drivercode::ibm8514},
                                 int16_t{modecode::ibm8514hi}, basecard, platform::sizing{});
    constexpr std::pair<int32_t, int32_t> sizes[] = {{1920, 1080}, {3840, 2160}, {7680, 4320}};
    for (const auto& [w, h] : sizes) {
        const std::string name = "card/size/" + std::to_string(w) + "x" + std::to_string(h);
        benchmark::RegisterBenchmark(name.c_str(), cardbench, int16_t{drivercode::ibm8514},
                                     int16_t{modecode::ibm8514hi}, wholecard,
                                     platform::sizing{platform::sizing::how::fixed, w, h});
    }
    for (const platform::adapter& a : platform::adapters()) {
        for (const platform::modeinfo& m : a.modes) {
            const std::string name = std::string("memset/") + m.name;
            const size_t bytes = static_cast<size_t>(m.width) * static_cast<size_t>(m.height);
            benchmark::RegisterBenchmark(name.c_str(), memsetbench, bytes);
        }
    }
    for (const auto& [w, h] : sizes) {
        const std::string name = "memset/size/" + std::to_string(w) + "x" + std::to_string(h);
        const platform::sizedcard card = platform::cardforsize(w, h);
        const size_t bytes = static_cast<size_t>(card.width / card.block) *
                             static_cast<size_t>(card.height / card.block);
        benchmark::RegisterBenchmark(name.c_str(), memsetbench, bytes);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
