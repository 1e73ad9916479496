#include "support/screen.h"

#include "card/card.h"
#include "geometry/metrics.h"
#include "run/run.h"

namespace testsupport {

graphicsmode::graphicsmode(int16_t code, int16_t mode) {
    registerdrivers();
    platform::usedisplay(&scr);
    int16_t d = code;
    int16_t m = mode;
    initgraph(&d, &m, "");
    graphresult();
    metricsstep();
}

graphicsmode::~graphicsmode() {
    restorecrtmode();
    platform::usedisplay(nullptr);
}

activedriver::activedriver(int16_t code) : saved_(graphdriver) { graphdriver = code; }
activedriver::~activedriver() { graphdriver = saved_; }

void paint(int16_t colour) {
    setfillstyle(1, colour);
    bar(0, 0, maxx, maxy);
}

void drawthrough(element last) {
    // The order the card draws its elements in.
    static constexpr element order[] = {
        background,  disc,         discwindows, grid,      greywedge,
        gratingrow,  steprow,      colourbars,  paletteramp, centresplit,
        cornerbadges, coloursteps, centrebox,   border,    drivercaption,
    };
    for (element e : order) {
        e();
        if (e == last) return;
    }
}

const std::deque<modecase>& allmodes() {
    static const std::deque<modecase> modes = [] {
        std::deque<modecase> all;
        for (const platform::adapter& a : platform::adapters())
            for (const platform::modeinfo& m : a.modes) all.push_back({a.code, m.mode, m.name});
        return all;
    }();
    return modes;
}

}  // namespace testsupport
