// Graphics for the tests of the card and the kit: a mode started on a memory display,
// the card's elements in their order, and what the tests read back from the pixels.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/graphics.h"
#include "support/memdisplay.h"

namespace testsupport {

// Registers the six drivers, starts `code`/`mode` on a test screen and runs the metrics
// step. The screen stays in graphics until the object goes.
class graphicsmode {
public:
    graphicsmode(int16_t code, int16_t mode);
    ~graphicsmode();
    graphicsmode(const graphicsmode&) = delete;
    graphicsmode& operator=(const graphicsmode&) = delete;

    memdisplay scr;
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

// How many pixels of the screen hold `colour`.
int count(const memdisplay& scr, uint8_t colour);

// The columns of row y, from x1 to x2 (both included; to the row's end when x2 is
// negative), that hold `colour`; and the rows of column x that hold it.
std::vector<int> columnsof(const memdisplay& scr, int y, uint8_t colour, int x1 = 0, int x2 = -1);
std::vector<int> rowsof(const memdisplay& scr, int x, uint8_t colour);

// Checks that the font's cell for `c`, magnified `scale` times, stands with its top-left
// corner at (x, y): its set pixels in `ink`, the others in `paper` (not looked at when
// negative). The first wrong pixel of the cell fails the test. Returns how many pixels
// the cell sets.
int expectglyph(const memdisplay& scr, int x, int y, char c, int scale, uint8_t ink, int paper);
// The same for each letter of `text`, the cells side by side from (x, y).
void expecttext(const memdisplay& scr, int x, int y, const char* text, int scale, uint8_t ink,
                int paper);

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
