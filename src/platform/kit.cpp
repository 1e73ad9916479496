// The graphics kit's state and its operations, over the raster routines and the chosen
// display layer.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/cardsize.h"
#include "platform/damage.h"
#include "platform/display.h"
#include "platform/drivers.h"
#include "platform/graphics.h"
#include "platform/picture.h"
#include "platform/raster.h"
#include "platform/rectbatch.h"
#include "platform/signals.h"

struct kitdriver {
    const char* name;  // the driver file it stands for, without ".DRV"
};

const kitdriver attdriver{"ATT"};
const kitdriver cgadriver{"CGA"};
const kitdriver egavgadriver{"EGAVGA"};
const kitdriver hercdriver{"HERC"};
const kitdriver ibm8514driver{"IBM8514"};
const kitdriver pc3270driver{"PC3270"};

namespace platform {
namespace {

const kitdriver* const builtin[] = {&attdriver,     &cgadriver,     &egavgadriver,
                                    &hercdriver,    &ibm8514driver, &pc3270driver};

// The predefined fills 0 to 11. 0 paints colour 0 everywhere and 1 is solid; the others
// are hatches and dots that stay legible when magnified.
constexpr uint8_t fillpatterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 0 empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 1 solid
    {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // 2 horizontal lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // 3 thin rising diagonals
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},  // 4 thick rising diagonals
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},  // 5 thick falling diagonals
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // 6 thin falling diagonals
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // 7 square hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // 8 diagonal cross-hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // 9 interleaved pairs
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // 10 sparse dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 11 close dots
};

struct kitstate {
    bool registered[6] = {};
    int16_t lasterror = 0;
    std::string failedfile;  // the driver file named by the last "not found" error
    const modeinfo* mode = nullptr;  // nullptr while the screen is in text mode, else &shown
    int16_t driver = 0;              // the driver code in use
    modeinfo shown{};                // the mode in use, at the size it is drawn at
    picture pic;                     // what the framebuffer makes
    sizing sizes;                    // the size each mode is given
    outputsize measured;             // the output's size when the mode was last taken
    std::vector<uint8_t> pixels;
    framebuffer fb;
    int16_t colour = 0;
    int16_t fillpattern = 1;
    int16_t fillcolour = 0;
    uint8_t userpattern[8] = {};
    bool useuser = false;
    int16_t textsize = 1;
    uint32_t changes = 0;
    damage changed;  // what the drawing may have touched since the screen layer looked
    display* layer = nullptr;
    std::string closefailure;  // why the last close could not deliver the picture
    // Rectangles (bars, straight lines, points) not yet painted; see queue().
    std::vector<rectfill> queued;
    // The raster routines' work spaces, kept while a mode is set.
    rectbatch batch;
    floodspace flood;
};

kitstate kit;

uint8_t reduced(int16_t colour) { return reducecolour(*kit.mode, colour); }

fillspec currentfill() {
    fillspec f;
    std::memcpy(f.rows, kit.useuser ? kit.userpattern : fillpatterns[kit.fillpattern], 8);
    f.colour = reduced(kit.fillcolour);
    f.background = 0;
    return f;
}

// Drawing is ignored until initgraph has succeeded.
bool drawing() {
    if (kit.mode == nullptr) return false;
    ++kit.changes;
    return true;
}

void flushqueue() {
    if (kit.queued.empty()) return;
    try {
        kit.batch.fill(kit.fb, kit.queued.data(), kit.queued.size());
    } catch (const std::bad_alloc&) {
        // Without work space, one rectangle after another gives the same picture.
        for (const rectfill& r : kit.queued) fillrect(kit.fb, r.x1, r.y1, r.x2, r.y2, r.fill);
    }
    kit.queued.clear();
}

// Rectangles wait in a queue and are painted together, a row at a time, when anything
// else is drawn or the picture is looked at (kitflush). The result is the same as
// painting each at once; the queue is bounded, and without memory for it the rectangle
// is painted at once.
void queue(const rectfill& r) {
    if (kit.queued.size() >= 4096) flushqueue();
    try {
        kit.queued.push_back(r);
    } catch (const std::bad_alloc&) {
        flushqueue();
        fillrect(kit.fb, r.x1, r.y1, r.x2, r.y2, r.fill);
    }
}

// For the operations that draw at once: what is queued comes first.
bool drawingnow() {
    if (!drawing()) return false;
    flushqueue();
    return true;
}

fillspec pen() { return fillspec{.colour = reduced(kit.colour)}; }

// The box of an ellipse with its outline: the radii count as their size.
void touchedellipse(int32_t x, int32_t y, int32_t rx, int32_t ry) {
    const int32_t ax = rx < 0 ? -rx : rx;
    const int32_t ay = ry < 0 ? -ry : ry;
    kit.changed.add(x - ax, y - ay, x + ax, y + ay);
}

// The cells of a text: 8 x 8 font pixels of textsize each, one cell per byte, counted
// only as far as the right edge of the framebuffer.
void touchedtext(int32_t x, int32_t y, const char* text) {
    const int32_t cell = 8 * kit.textsize;
    if (text == nullptr || x >= kit.fb.width) return;
    const auto reach = static_cast<size_t>((kit.fb.width - x + cell - 1) / cell);
    const auto cells = static_cast<int32_t>(strnlen(text, reach));
    if (cells > 0) kit.changed.add(x, y, x + cells * cell - 1, y + cell - 1);
}

// Takes `m` of driver `driver` at the size the kit gives modes: works out the picture,
// makes the framebuffer, hands both to the layer and resets the drawing state. Returns
// false with the error set when it cannot; the mode in force, if any, then stays (a
// layer that refused the new picture is given the old one again).
bool takemode(int16_t driver, const modeinfo& m) {
    modeinfo shown = m;
    picture pic{m.width, m.height, 1, false, false};
    if (kit.sizes.choice != sizing::how::mode) {
        const bool native = kit.sizes.choice == sizing::how::native;
        sizedcard card = cardforsize(kit.sizes.width, kit.sizes.height);
        if (native) {
            kit.measured = kit.layer->measure(m);
            if (kit.measured.width <= 0 || kit.measured.height <= 0) {
                kit.lasterror = errnotdetected;
                return false;
            }
            card = cardforoutput(kit.measured.width, kit.measured.height);
        }
        // Square pixels, at the card's size; all else stays the mode's.
        shown.width = static_cast<int16_t>(card.width / card.block);
        shown.height = static_cast<int16_t>(card.height / card.block);
        shown.xasp = 10000;
        shown.yasp = 10000;
        pic = picture{card.width, card.height, card.block, true, native};
    }
    std::vector<uint8_t> pixels;
    try {
        pixels.assign(static_cast<size_t>(shown.width) * static_cast<size_t>(shown.height), 0);
    } catch (const std::bad_alloc&) {
        kit.lasterror = errnodrivermem;
        return false;
    }
    flushqueue();
    const modeinfo oldshown = kit.shown;
    const picture oldpic = kit.pic;
    kit.shown = shown;
    kit.pic = pic;
    const framebuffer fb{shown.width, shown.height, pixels.data()};
    const int16_t opened = kit.layer->open(kit.shown, fb);
    if (opened != 0) {
        kit.lasterror = opened;
        kit.shown = oldshown;
        kit.pic = oldpic;
        if (kit.mode != nullptr) kit.layer->open(kit.shown, kit.fb);
        return false;
    }
    kit.pixels.swap(pixels);
    kit.fb = fb;
    kit.mode = &kit.shown;
    kit.driver = driver;
    // The state a fresh mode starts in: everything in the highest colour, solid fill,
    // the unmagnified font.
    kit.colour = static_cast<int16_t>(m.colours - 1);
    kit.fillpattern = 1;
    kit.fillcolour = static_cast<int16_t>(m.colours - 1);
    kit.useuser = false;
    kit.textsize = 1;
    ++kit.changes;
    // A new framebuffer: the whole of it is new to the screen layer.
    kit.changed.resize(shown.width, shown.height);
    kit.changed.addall();
    return true;
}

}  // namespace

uint32_t kitchanges() { return kit.changes; }
bool kitchanged() { return kit.changed.any(); }
changes kittakechanges() { return kit.changed.take(); }
void kitflush() {
    if (kit.mode != nullptr) flushqueue();
}
bool graphicson() { return kit.mode != nullptr; }
const picture& kitpicture() { return kit.pic; }
void usesizing(const sizing& s) { kit.sizes = s; }
const std::string& closefailure() { return kit.closefailure; }
void usedisplay(display* layer) { kit.layer = layer; }
display* currentdisplay() { return kit.layer; }

}  // namespace platform

using namespace platform;

int16_t registerdriver(const kitdriver& driver) {
    for (size_t i = 0; i < 6; ++i) {
        if (builtin[i] == &driver) {
            kit.registered[i] = true;
            return static_cast<int16_t>(i + 1);
        }
    }
    kit.lasterror = errbaddriver;
    return errbaddriver;
}

void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* /*driverpath*/) {
    kit.lasterror = errnone;
    if (kit.mode != nullptr) restorecrtmode();
    int16_t code = *graphdriver;
    int16_t mode = *graphmode;
    if (code == drivercode::detect) {
        // Detection: a layer that can show graphics is a VGA in its best mode.
        if (kit.layer == nullptr || !kit.layer->available()) {
            kit.lasterror = errnotdetected;
            return;
        }
        code = drivercode::vga;
        mode = modecode::vgahi;
    }
    const char* file = drivername(code);
    if (file == nullptr) {
        kit.lasterror = errnotdetected;
        return;
    }
    bool known = false;
    for (size_t i = 0; i < 6; ++i)
        if (kit.registered[i] && std::strcmp(builtin[i]->name, file) == 0) known = true;
    if (!known) {
        kit.failedfile = std::string(file) + ".DRV";
        kit.lasterror = errdrivernotfound;
        return;
    }
    const modeinfo* m = findmode(code, mode);
    if (m == nullptr) {
        kit.lasterror = errinvalidmode;
        return;
    }
    if (kit.layer == nullptr || !kit.layer->available()) {
        kit.lasterror = errnotdetected;
        return;
    }
    // The mode is chosen; the size it is drawn at is applied now.
    if (!takemode(code, *m)) return;
    signalsingraphics(true);
    *graphdriver = code;
    *graphmode = mode;
}

void setgraphmode(int16_t mode) {
    if (kit.mode == nullptr) {
        kit.lasterror = errnotinstalled;
        return;
    }
    const modeinfo* m = findmode(kit.driver, mode);
    if (m == nullptr) {
        kit.lasterror = errinvalidmode;
        return;
    }
    takemode(kit.driver, *m);
}

int16_t graphresized() {
    if (kit.mode == nullptr || kit.sizes.choice != sizing::how::native) return 0;
    const modeinfo* m = findmode(kit.driver, kit.shown.mode);
    if (m == nullptr) return 0;
    return kit.layer->measure(*m) == kit.measured ? int16_t{0} : int16_t{1};
}

int16_t graphresult() {
    const int16_t e = kit.lasterror;
    kit.lasterror = errnone;
    return e;
}

const char* grapherrormsg(int16_t errorcode) {
    static std::string text;
    switch (errorcode) {
        case errnone: return "No error";
        case errnotinstalled: return "Graphics not installed";
        case errnotdetected: return "Graphics hardware not detected";
        case errdrivernotfound:
            text = "Device driver file not found (" + kit.failedfile + ")";
            break;
        case errbaddriver: text = "Invalid device driver file (" + kit.failedfile + ")"; break;
        case errnodrivermem: return "Not enough memory to load driver";
        case errnoscanmem: return "Out of memory in scan fill";
        case errnofloodmem: return "Out of memory in flood fill";
        case errfontnotfound: text = "Font file not found (" + kit.failedfile + ")"; break;
        case errnofontmem: return "Not enough memory to load font";
        case errinvalidmode: return "Invalid graphics mode for selected driver";
        case errgeneral: return "Graphics error";
        case errio: return "Graphics I/O error";
        case errbadfont: text = "Invalid font file (" + kit.failedfile + ")"; break;
        case errbadfontnumber: return "Invalid font number";
        case errbadprinterinit: return "Invalid Printer Initialize";
        case errprinternotlinked: return "Printer Module Not Linked";
        case errbadversion: return "Invalid File Version Number";
        default:
            text = "Graphics error (" + std::to_string(static_cast<uint16_t>(errorcode)) + ")";
            break;
    }
    return text.c_str();
}

void restorecrtmode() {
    if (kit.mode == nullptr) return;
    flushqueue();
    kit.mode = nullptr;
    signalsingraphics(false);
    if (kit.layer != nullptr) {
        kit.closefailure.clear();
        if (!kit.layer->close(kit.closefailure)) kit.lasterror = errio;
    }
    kit.pixels.clear();
    kit.pixels.shrink_to_fit();
    kit.fb = framebuffer{};
    kit.batch = rectbatch{};
    kit.flood = floodspace{};
    kit.changed.resize(0, 0);
}

// In text mode the getters report 0 and square pixels.
int16_t getmaxx() {
    return kit.mode != nullptr ? static_cast<int16_t>(kit.mode->width - 1) : int16_t{0};
}
int16_t getmaxy() {
    return kit.mode != nullptr ? static_cast<int16_t>(kit.mode->height - 1) : int16_t{0};
}
int16_t getmaxcolor() {
    return kit.mode != nullptr ? static_cast<int16_t>(kit.mode->colours - 1) : int16_t{0};
}
void getaspectratio(int16_t* xasp, int16_t* yasp) {
    constexpr int16_t square = 10000;
    *xasp = kit.mode != nullptr ? kit.mode->xasp : square;
    *yasp = kit.mode != nullptr ? kit.mode->yasp : square;
}

void settextstyle(int16_t font, int16_t direction, int16_t charsize) {
    if (font != 0 || direction != 0 || charsize < 1 || charsize > 10) {
        kit.lasterror = errbadfontnumber;
        return;
    }
    kit.textsize = charsize;
}

void setlinestyle(int16_t /*linestyle*/, uint16_t /*upattern*/, int16_t /*thickness*/) {}

void setcolor(int16_t colour) { kit.colour = colour; }

void setfillstyle(int16_t pattern, int16_t colour) {
    if (pattern < 0 || pattern > 11) {
        kit.lasterror = errgeneral;
        return;
    }
    kit.fillpattern = pattern;
    kit.fillcolour = colour;
    kit.useuser = false;
}

void setfillpattern(const uint8_t* upattern, int16_t colour) {
    // Colours are unsigned numbers to the kit: a negative one is beyond every mode.
    if (upattern == nullptr || kit.mode == nullptr ||
        static_cast<uint16_t>(colour) > static_cast<uint16_t>(kit.mode->colours - 1)) {
        kit.lasterror = errgeneral;
        return;
    }
    std::memcpy(kit.userpattern, upattern, 8);
    kit.fillcolour = colour;
    kit.useuser = true;
}

void bar(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!drawing()) return;
    kit.changed.add(left, top, right, bottom);
    queue({left, top, right, bottom, currentfill()});
}

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!drawing()) return;
    kit.changed.add(x1, y1, x2, y2);
    // A straight line is a rectangle one pixel thick.
    if (x1 == x2 || y1 == y2) {
        queue({x1, y1, x2, y2, pen()});
        return;
    }
    flushqueue();
    drawline(kit.fb, x1, y1, x2, y2, reduced(kit.colour));
}

void ellipse(int16_t x, int16_t y, int16_t stangle, int16_t endangle, int16_t xradius,
             int16_t yradius) {
    if (!drawingnow()) return;
    touchedellipse(x, y, xradius, yradius);
    drawarc(kit.fb, x, y, stangle, endangle, xradius, yradius, reduced(kit.colour));
}

void fillellipse(int16_t x, int16_t y, int16_t xradius, int16_t yradius) {
    if (!drawingnow()) return;
    touchedellipse(x, y, xradius, yradius);
    fillellipsearea(kit.fb, x, y, xradius, yradius, currentfill());
    drawarc(kit.fb, x, y, 0, 360, xradius, yradius, reduced(kit.colour));
}

void floodfill(int16_t x, int16_t y, int16_t border) {
    if (!drawingnow()) return;
    kit.changed.addall();  // a region's extent is known only once it is filled
    if (!floodregion(kit.fb, x, y, reduced(border), currentfill(), kit.flood))
        kit.lasterror = errnofloodmem;
}

void outtextxy(int16_t x, int16_t y, const char* text) {
    if (!drawingnow()) return;
    touchedtext(x, y, text);
    drawtext(kit.fb, x, y, text, kit.textsize, reduced(kit.colour));
}

void putpixel(int16_t x, int16_t y, int16_t colour) {
    if (!drawing()) return;
    kit.changed.add(x, y, x, y);
    queue({x, y, x, y, fillspec{.colour = reduced(colour)}});
}
