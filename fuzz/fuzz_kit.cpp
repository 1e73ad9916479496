// The graphics kit under arbitrary sequences of its operations with arbitrary 16-bit
// arguments, in every mode.
//
// Input: one byte choosing the mode (of the 29), then up to `maxops` operations, each an
// opcode byte and its arguments. Besides what the sanitizers catch (a write outside the
// framebuffer's allocation, undefined arithmetic), every drawing operation is checked
// to leave the pixels outside its own reach untouched, which also catches a write that
// wraps into the next row; a flood fill must leave every pixel of its border colour as
// it was; putpixel must store the colour as the mode reduces it; and every pixel must
// hold a colour the mode has. A hang shows as libFuzzer's timeout.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/graphics.h"
#include "support.h"
#include "run/run.h"

namespace {

using fuzzsupport::reader;
using testsupport::memdisplay;

// The 29 modes as the kit is to serve them, written out here rather than taken from the
// kit, so that the kit's own tables are checked too.
enum class shows { two, four, lowtwo, lowfour, all };
struct modecase {
    int16_t code;
    int16_t mode;
    const char* name;
    int16_t width;
    int16_t height;
    int16_t colours;
    shows reduce;
};
// clang-format off
constexpr modecase modes[29] = {
    {1, 0, "CGAC0", 320, 200, 4, shows::four},
    {1, 1, "CGAC1", 320, 200, 4, shows::four},
    {1, 2, "CGAC2", 320, 200, 4, shows::four},
    {1, 3, "CGAC3", 320, 200, 4, shows::four},
    {1, 4, "CGAHI", 640, 200, 2, shows::two},
    {2, 0, "MCGAC0", 320, 200, 4, shows::four},
    {2, 1, "MCGAC1", 320, 200, 4, shows::four},
    {2, 2, "MCGAC2", 320, 200, 4, shows::four},
    {2, 3, "MCGAC3", 320, 200, 4, shows::four},
    {2, 4, "MCGAMED", 640, 200, 2, shows::two},
    {2, 5, "MCGAHI", 640, 480, 2, shows::two},
    {3, 0, "EGALO", 640, 200, 16, shows::lowfour},
    {3, 1, "EGAHI", 640, 350, 16, shows::lowfour},
    {4, 0, "EGA64LO", 640, 200, 16, shows::lowfour},
    {4, 1, "EGA64HI", 640, 350, 4, shows::lowtwo},
    {5, 0, "EGAMONOHI", 640, 350, 4, shows::lowtwo},
    {6, 0, "IBM8514LO", 640, 480, 256, shows::all},
    {6, 1, "IBM8514HI", 1024, 768, 256, shows::all},
    {7, 0, "HGCHI", 720, 348, 2, shows::two},
    {8, 0, "ATT400C0", 320, 200, 4, shows::four},
    {8, 1, "ATT400C1", 320, 200, 4, shows::four},
    {8, 2, "ATT400C2", 320, 200, 4, shows::four},
    {8, 3, "ATT400C3", 320, 200, 4, shows::four},
    {8, 4, "ATT400MED", 640, 200, 2, shows::two},
    {8, 5, "ATT400HI", 640, 400, 2, shows::two},
    {9, 0, "VGALO", 640, 200, 16, shows::lowfour},
    {9, 1, "VGAMED", 640, 350, 16, shows::lowfour},
    {9, 2, "VGAHI", 640, 480, 16, shows::lowfour},
    {10, 0, "PC3270HI", 720, 350, 2, shows::two},
};
// clang-format on

// Enough for every kind of operation to meet every other one, and a fast single run. A
// flood fill may cover the whole screen, pixel by pixel, so only a few count.
constexpr int maxops = 64;
constexpr int maxfloods = 4;
constexpr size_t maxtext = 40;

// The checks' own loops are no part of what is fuzzed: kept out of the coverage
// feedback, they neither slow the run nor steer the fuzzer.
#define NOFEEDBACK __attribute__((no_sanitize("coverage")))

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_kit: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

uint8_t shown(const modecase& m, int16_t colour) {
    const auto c = static_cast<uint16_t>(colour);
    switch (m.reduce) {
        case shows::two:
            return c != 0 ? 1 : 0;
        case shows::four:
            return c > 3 ? 3 : static_cast<uint8_t>(c);
        case shows::lowtwo:
            return static_cast<uint8_t>(c & 3U);
        case shows::lowfour:
            return static_cast<uint8_t>(c & 15U);
        case shows::all:
            return static_cast<uint8_t>(c & 255U);
    }
    return 0;
}

memdisplay layer;
const modecase* current = nullptr;  // the mode the kit is in, nullptr in text mode
std::vector<uint8_t> before;        // the picture before the operation being checked
int floods = 0;                     // flood fills done in this input

// Starts code/mode and checks what the kit reports against the table above.
void start(int16_t code, int16_t mode) {
    int16_t d = code;
    int16_t m = mode;
    const int opens = layer.opens;
    initgraph(&d, &m, "");
    const int16_t result = graphresult();
    const modecase* want = nullptr;
    if (code == 0) {
        want = &modes[27];  // detection finds VGA in VGAHI
    } else {
        for (const modecase& c : modes)
            if (c.code == code && c.mode == mode) want = &c;
    }
    if (want == nullptr) {
        check(result < 0, "initgraph took a pair the kit lacks");
        check(!platform::graphicson(), "graphics on after a failed initgraph");
        check(layer.opens == opens, "a failed initgraph opened the layer");
        current = nullptr;
        return;
    }
    check(result == 0, "initgraph refused one of the 29 modes");
    check(platform::graphicson(), "graphics off after initgraph");
    check(d == want->code && m == want->mode, "initgraph reported another driver or mode");
    check(layer.opens == opens + 1 && layer.mode != nullptr, "initgraph did not open the layer");
    check(layer.fb.width == want->width && layer.fb.height == want->height &&
              layer.fb.pixels != nullptr,
          "framebuffer of the wrong size");
    check(getmaxx() == want->width - 1 && getmaxy() == want->height - 1, "getmaxx/getmaxy wrong");
    check(getmaxcolor() == want->colours - 1, "getmaxcolor wrong");
    int16_t xasp = 0;
    int16_t yasp = 0;
    getaspectratio(&xasp, &yasp);
    check(xasp > 0 && yasp > 0, "aspect not positive");
    current = want;
}

size_t pixelcount() {
    return static_cast<size_t>(layer.fb.width) * static_cast<size_t>(layer.fb.height);
}

void snapshot() {
    if (current == nullptr) return;
    platform::kitflush();  // the kit paints rectangles in batches
    before.assign(layer.fb.pixels, layer.fb.pixels + pixelcount());
}

// Every pixel outside the box from (x1, y1) to (x2, y2), both included, is as it was;
// with x1 > x2 or y1 > y2 the box is empty and no pixel may have changed.
NOFEEDBACK void unchangedoutside(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const char* what) {
    if (current == nullptr) return;
    platform::kitflush();  // the kit paints rectangles in batches
    const int64_t w = layer.fb.width;
    const int64_t h = layer.fb.height;
    x1 = std::clamp<int64_t>(x1, 0, w);
    x2 = std::clamp<int64_t>(x2, -1, w - 1);
    y1 = std::clamp<int64_t>(y1, 0, h);
    y2 = std::clamp<int64_t>(y2, -1, h - 1);
    const uint8_t* now = layer.fb.pixels;
    const uint8_t* was = before.data();
    for (int64_t y = 0; y < h; ++y) {
        const auto row = static_cast<size_t>(y * w);
        const bool inside = y >= y1 && y <= y2 && x1 <= x2;  // clamped: x1 <= w, x2 >= -1
        if (!inside) {
            if (std::memcmp(now + row, was + row, static_cast<size_t>(w)) != 0) fail(what);
            continue;
        }
        if (std::memcmp(now + row, was + row, static_cast<size_t>(x1)) != 0) fail(what);
        const auto right = static_cast<size_t>(x2 + 1);
        if (std::memcmp(now + row + right, was + row + right, static_cast<size_t>(w) - right) != 0)
            fail(what);
    }
}

NOFEEDBACK void colourscheck() {
    if (current == nullptr) return;
    platform::kitflush();  // the kit paints rectangles in batches
    const uint8_t* p = layer.fb.pixels;
    const size_t n = pixelcount();
    for (size_t i = 0; i < n; ++i)
        if (p[i] >= current->colours) fail("a pixel holds a colour the mode lacks");
}

// A flood fill leaves every pixel of its border colour as it was, and paints nothing
// when its seed is off the screen or on the border colour.
NOFEEDBACK void floodcheck(int16_t x, int16_t y, int16_t border) {
    if (current == nullptr) return;
    platform::kitflush();  // the kit paints rectangles in batches
    const uint8_t b = shown(*current, border);
    const uint8_t* now = layer.fb.pixels;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] == b && now[i] != b) fail("floodfill painted its border");
    const bool inside = x >= 0 && y >= 0 && x < layer.fb.width && y < layer.fb.height;
    if (!inside) {
        unchangedoutside(0, 0, -1, -1, "floodfill from off the screen painted");
    } else if (before[static_cast<size_t>(y) * static_cast<size_t>(layer.fb.width) +
                      static_cast<size_t>(x)] == b) {
        unchangedoutside(0, 0, -1, -1, "floodfill from a border pixel painted");
    }
}

int64_t magnitude(int16_t r) {
    return r < 0 ? -static_cast<int64_t>(r) : r;
}

void runop(reader& in) {
    const uint8_t op = in.byte();
    switch (op % 17) {
        case 0:
            setcolor(in.number());
            break;
        case 1: {
            // The twelve predefined fills most of the time, any number otherwise.
            const uint8_t sel = in.byte();
            const int16_t pattern = sel < 200 ? static_cast<int16_t>(sel % 12) : in.number();
            setfillstyle(pattern, in.number());
            break;
        }
        case 2: {
            uint8_t cell[8];
            for (uint8_t& b : cell) b = in.byte();
            setfillpattern(cell, in.number());
            break;
        }
        case 3: {
            const int16_t l = in.number(), t = in.number(), r = in.number(), b = in.number();
            snapshot();
            bar(l, t, r, b);
            unchangedoutside(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b),
                             "bar painted outside its corners");
            break;
        }
        case 4: {
            const int16_t x1 = in.number(), y1 = in.number(), x2 = in.number(), y2 = in.number();
            snapshot();
            line(x1, y1, x2, y2);
            unchangedoutside(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                             "line painted outside its end points' box");
            break;
        }
        case 5: {
            const int16_t x = in.number(), y = in.number(), st = in.number(), en = in.number(),
                          rx = in.number(), ry = in.number();
            snapshot();
            ellipse(x, y, st, en, rx, ry);
            unchangedoutside(x - magnitude(rx), y - magnitude(ry), x + magnitude(rx),
                             y + magnitude(ry), "ellipse painted outside its box");
            break;
        }
        case 6: {
            const int16_t x = in.number(), y = in.number(), rx = in.number(), ry = in.number();
            snapshot();
            fillellipse(x, y, rx, ry);
            unchangedoutside(x - magnitude(rx), y - magnitude(ry), x + magnitude(rx),
                             y + magnitude(ry), "fillellipse painted outside its box");
            break;
        }
        case 7: {
            const int16_t x = in.number(), y = in.number(), border = in.number();
            if (++floods > maxfloods) break;
            snapshot();
            floodfill(x, y, border);
            floodcheck(x, y, border);
            break;
        }
        case 8: {
            const int16_t x = in.number(), y = in.number();
            // Arbitrary bytes, the non-printable and the top half included.
            char text[maxtext + 1];
            const size_t len = std::min<size_t>(in.byte() % (maxtext + 1), in.left());
            for (size_t i = 0; i < len; ++i) {
                text[i] = static_cast<char>(in.byte());
                if (text[i] == '\0') text[i] = 'M';
            }
            text[len] = '\0';
            snapshot();
            outtextxy(x, y, text);
            // At most ten times magnified: cells of 80 pixels.
            const auto cells = static_cast<int64_t>(len);
            unchangedoutside(x, y, x + 80 * cells - 1, y + 79, "text painted outside its cells");
            break;
        }
        case 9: {
            const int16_t x = in.number(), y = in.number(), c = in.number();
            snapshot();
            putpixel(x, y, c);
            unchangedoutside(x, y, x, y, "putpixel painted another pixel");
            if (current != nullptr && x >= 0 && y >= 0 && x < layer.fb.width &&
                y < layer.fb.height) {
                const uint8_t got =
                    layer.fb.pixels[static_cast<size_t>(y) * static_cast<size_t>(layer.fb.width) +
                                    static_cast<size_t>(x)];
                check(got == shown(*current, c), "putpixel stored the wrong reduced colour");
            }
            break;
        }
        case 10: {
            // Mostly the one font and direction, so that the size is what varies.
            const uint8_t sel = in.byte();
            const int16_t font = sel < 200 ? 0 : in.number();
            const int16_t dir = sel < 200 ? 0 : in.number();
            const int16_t size = sel < 128 ? static_cast<int16_t>(sel % 12) : in.number();
            settextstyle(font, dir, size);
            break;
        }
        case 11:
            setlinestyle(in.number(), in.word(), in.number());
            break;
        case 12: {
            if (current == nullptr) break;
            check(getmaxx() == current->width - 1 && getmaxy() == current->height - 1 &&
                      getmaxcolor() == current->colours - 1,
                  "metrics changed while drawing");
            break;
        }
        case 13: {
            graphresult();
            const char* msg = grapherrormsg(in.number());
            check(msg != nullptr && msg[0] != '\0', "grapherrormsg gave no text");
            check(std::strlen(msg) < 200, "grapherrormsg gave a runaway text");
            break;
        }
        case 14:
            start(in.number(), in.number());
            break;  // any pair, mostly refused
        case 15: {
            restorecrtmode();
            check(!platform::graphicson(), "graphics on after restorecrtmode");
            current = nullptr;
            break;
        }
        default: {
            const modecase& m = modes[in.byte() % 29];
            start(m.code, m.mode);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        registerdrivers();
        platform::usedisplay(&layer);
        return true;
    }();
    (void)once;
    reader in(data, size);
    floods = 0;
    const modecase& m = modes[in.byte() % 29];
    start(m.code, m.mode);
    for (int i = 0; i < maxops && !in.empty(); ++i) runop(in);
    colourscheck();
    restorecrtmode();
    check(!platform::graphicson(), "graphics on after restorecrtmode");
    check(layer.closes == layer.opens, "every open must be closed");
    current = nullptr;
    return 0;
}
