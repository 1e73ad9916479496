#include "support/screen.h"

#include "geometry/metrics.h"

namespace testsupport {

graphicsmode::graphicsmode(int16_t code, int16_t mode) {
    registerbgidriver(attdriver);
    registerbgidriver(cgadriver);
    registerbgidriver(egavgadriver);
    registerbgidriver(hercdriver);
    registerbgidriver(ibm8514driver);
    registerbgidriver(pc3270driver);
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
