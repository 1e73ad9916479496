// The display layer that the tests, the fuzzers and the benchmarks draw on: it shows
// nothing, keeps the framebuffer for inspection, counts what the kit asks of it and
// answers the keyboard from a count of quiet looks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/display.h"
#include "platform/drivers.h"
#include "platform/keys.h"
#include "platform/raster.h"

namespace testsupport {

class memdisplay final : public platform::display {
public:
    bool available() override { return present; }

    int16_t open(const platform::modeinfo& m, const platform::framebuffer& f) override {
        mode = &m;
        fb = f;
        looks = 0;
        ++opens;
        return 0;
    }

    // The first `quietlooks` looks after open (or after `looks` is set back to 0) find
    // no key; every later look finds Enter waiting, and so does every look after a key
    // was taken.
    uint16_t peekkey() override {
        ++peeks;
        return looks++ < quietlooks ? 0 : keycode::enter;
    }

    uint16_t takekey() override {
        ++takes;
        looks = quietlooks;
        return keycode::enter;
    }

    bool close(std::string& /*failure*/) override {
        ++closes;
        return true;
    }

    // The pixel at (x, y), after what the kit still holds back is painted.
    uint8_t at(int x, int y) const {
        platform::kitflush();
        return fb.pixels[static_cast<size_t>(y) * static_cast<size_t>(fb.width) +
                         static_cast<size_t>(x)];
    }

    bool present = true;  // what available() answers
    unsigned quietlooks = 0;
    const platform::modeinfo* mode = nullptr;  // the mode of the last open
    platform::framebuffer fb;
    unsigned looks = 0;  // since the last open
    int peeks = 0;
    int takes = 0;
    int opens = 0;
    int closes = 0;
};

}  // namespace testsupport
