// When the screen layer composes the kit's picture and sends it to the display.
//
// The output holds the last picture composed. At each look at the keyboard the layer
// asks the rule what to do, telling it whether the kit's drawing changed anything since
// it last took the changes (kitchanged()):
// - a changed picture is composed where it changed and only that is sent; the first
//   picture of a window, and one whose output was lost (a new size, a reset device), is
//   composed and sent whole;
// - an unchanged one is sent again, whole, only when the window system asked for it
//   (the window was exposed, shown again or moved to another display), and otherwise not
//   at all, so an idle card costs nothing;
// - a look that finds a change right after drawing holds it back once, when the layer
//   may: the program is still drawing (the clock draws its fields just after its first
//   look), and one picture a moment later shows all of it. The next look sends it
//   whatever happened in between, so nothing waits longer than one look.
#pragma once

#include <cstdint>

namespace platform {

class presentrule {
public:
    enum class step : uint8_t {
        none,     // the display shows the picture already
        hold,     // leave the change for the next look
        resend,   // send the composed output again, whole
        update,   // compose the changed areas and send them
        updateall,  // compose the changed areas and send the whole output
        whole,    // compose the whole output and send it
    };

    // What to do at a look, `changed` saying whether the kit changed anything, `mayhold`
    // whether this look may hold a change back (it may not where the layer then waits
    // for a key).
    step next(bool changed, bool mayhold);

    // What next() said was done and reached the display.
    void sent();
    // It failed: the output is composed whole at the next look.
    void failed() { picturelost(); }

    // The window system asks for the picture again.
    void windowasks() { asked_ = true; }
    // What was composed is gone (a new output size, a reset device).
    void picturelost() { composed_ = false; }
    // A new window: nothing is composed yet, and the window wants its first picture.
    void restart();

private:
    bool composed_ = false;
    bool asked_ = true;
    bool held_ = false;
};

}  // namespace platform
