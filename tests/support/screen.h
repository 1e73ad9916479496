// A display layer for tests: it shows nothing, keeps the framebuffer for inspection and
// answers the keyboard from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/display.h"
#include "platform/drivers.h"
#include "platform/graphics.h"

namespace testsupport {

class screen final : public platform::display {
public:
    bool available() override { return present; }
    int16_t open(const platform::modeinfo& m, const platform::framebuffer& f) override {
        mode = &m;
        fb = f;
        return 0;
    }
    // Each look at the keyboard takes the next answer of the script; an empty script
    // says a key is waiting.
    uint16_t peekkey() override {
        ++peeks;
        if (peekscript.empty()) return 0x1C0D;
        const uint16_t k = peekscript.front();
        peekscript.pop_front();
        return k;
    }
    uint16_t takekey() override {
        ++takes;
        return 0x1C0D;
    }
    bool close(std::string&) override {
        closed = true;
        return true;
    }

    uint8_t at(int x, int y) const {
        platform::kitflush();
        return fb.pixels[static_cast<size_t>(y) * static_cast<size_t>(fb.width) +
                         static_cast<size_t>(x)];
    }

    bool present = true;
    const platform::modeinfo* mode = nullptr;
    platform::framebuffer fb;
    std::deque<uint16_t> peekscript;
    int peeks = 0;
    int takes = 0;
    bool closed = false;
};

// Registers the six drivers, starts `code`/`mode` on a test screen and runs the metrics
// step. The screen stays in graphics until the object goes.
class graphicsmode {
public:
    graphicsmode(int16_t code, int16_t mode);
    ~graphicsmode();
    graphicsmode(const graphicsmode&) = delete;
    graphicsmode& operator=(const graphicsmode&) = delete;

    screen scr;
};

// Sets graphdriver (which the caption and the ramp read; the test screen leaves it alone)
// for the life of the object, and puts the old value back.
class activedriver {
public:
    explicit activedriver(int16_t code);
    ~activedriver();
    activedriver(const activedriver&) = delete;
    activedriver& operator=(const activedriver&) = delete;

private:
    int16_t saved_;
};

// Fills the whole screen with `colour`, so that what an element leaves alone shows.
void paint(int16_t colour);

// Draws the card's elements in their order, from the background through `last`.
using element = void (*)();
void drawthrough(element last);

// Every driver code with every mode it has, named as the mode table names them.
struct modecase {
    int16_t code;
    int16_t mode;
    const char* name;
};
const std::deque<modecase>& allmodes();

}  // namespace testsupport
