// When the screen layer sends the kit's picture to the display.
//
// The kit counts its drawing calls that may have changed pixels (kitchanges()). At each
// look at the keyboard the layer asks the rule what to do with the count it reads then:
// a picture that changed since it was uploaded is uploaded and presented; an unchanged
// one is presented again only when the window system asked for it (the window was
// exposed, shown again, resized, moved to another display, or its render targets were
// reset), and otherwise not at all, so an idle card costs nothing.
#pragma once

#include <cstdint>

namespace platform {

class presentrule {
public:
    enum class step : uint8_t {
        none,     // the display shows the picture already
        present,  // present what was uploaded again
        upload,   // upload the picture, then present it
    };

    // What to do now that the kit's count of changes is `changes`.
    step next(uint32_t changes) const;

    // The picture at count `changes` is uploaded (after step::upload succeeded).
    void uploaded(uint32_t changes);
    // It was presented (after step::present or step::upload).
    void presented();

    // The window system asks for the picture again.
    void windowasks();
    // What was uploaded is gone (the device was reset): upload at the next look.
    void picturelost();
    // A new window: nothing is uploaded yet, and the window wants its first picture.
    void restart();

private:
    uint32_t uploadedat_ = 0;
    bool uploaded_ = false;
    bool asked_ = true;
};

}  // namespace platform
