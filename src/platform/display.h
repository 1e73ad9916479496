// The display layers behind the graphics kit. One is chosen at start-up; initgraph opens
// it, the keyboard service asks it for keystrokes while graphics is on, and
// restorecrtmode closes it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/damage.h"
#include "platform/drivers.h"
#include "platform/picture.h"
#include "platform/raster.h"

namespace platform {

// A size in real device pixels (on a HiDPI screen, pixels, not points).
struct outputsize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const outputsize&) const = default;
};

class display {
public:
    virtual ~display() = default;

    // Whether this layer can show graphics here and now. Detection asks it.
    virtual bool available() = 0;

    // The size of this layer's output, for a card drawn at the output's own size
    // (--native). Opens the output first when it is not open yet, for `mode` at its own
    // size (which decides a window's first size); open() then takes that output. When
    // the output is open it is its size now, as far as the layer has heard. {0, 0}: the
    // layer has no output to measure, or cannot open it.
    virtual outputsize measure(const modeinfo& mode) {
        (void)mode;
        return {};
    }

    // Takes the screen in `mode`. `fb` belongs to the kit and stays valid, at the mode's
    // size, until close() or the next open(). kitpicture() says how the framebuffer makes
    // the picture. Returns 0, or a negative kit error code (nothing is taken). Called
    // again without close() when the kit takes a mode anew (setgraphmode): an output
    // that is open stays open.
    virtual int16_t open(const modeinfo& mode, const framebuffer& fb) = 0;

    // bioskey(1) while graphics is on: the code of the waiting keystroke, which stays
    // waiting, or 0. Shows the picture when the kit changed it: at once, or at the next
    // look when the program is still drawing. A layer may wait here for input, but never
    // past the next change of the time of day's second, and never while it holds back a
    // changed picture.
    virtual uint16_t peekkey() = 0;

    // bioskey(0) while graphics is on: waits for a keystroke and takes it.
    virtual uint16_t takekey() = 0;

    // Gives the screen back (or delivers the picture). Returns false, with a short reason
    // in `failure`, when what the layer had to deliver could not be delivered.
    virtual bool close(std::string& failure) = 0;
};

// Counts the kit's drawing calls that may have changed pixels.
uint32_t kitchanges();

// Whether the kit's drawing may have changed pixels since the last kittakechanges(), and
// where: the areas of the framebuffer that cover every pixel changed since then (after
// initgraph, the whole of it). Taking them starts anew.
bool kitchanged();
changes kittakechanges();

// Paints whatever drawing the kit still holds back (it gathers rectangles and paints
// them together). Anything that reads the framebuffer calls this first; bioskey does so
// before it asks the display layer, and restorecrtmode before it closes the layer.
void kitflush();

// Whether initgraph has succeeded and restorecrtmode not yet been called.
bool graphicson();

// The picture that the kit's framebuffer makes (see picture.h): the layers show or write
// that.
const picture& kitpicture();

// The size the kit gives each mode it starts from now on: the mode's own (the start), a
// size of its own in pixels (--size), or the output's size as the display layer measures
// it (--native), which the kit follows when the output changes size.
struct sizing {
    enum class how : uint8_t { mode, fixed, native };
    how choice = how::mode;
    int32_t width = 0;  // for how::fixed, an accepted size (cardsize.h)
    int32_t height = 0;
};
void usesizing(const sizing& s);

// Why the last close of the display layer failed; empty when it did not.
const std::string& closefailure();

// The layer that the kit uses from now on (nullptr: none, so nothing is detected).
void usedisplay(display* layer);
display* currentdisplay();

}  // namespace platform
