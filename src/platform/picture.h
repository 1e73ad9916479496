// The picture that the kit's framebuffer makes.
//
// At a mode's own size the picture is the framebuffer itself. At a size of its own
// (--size, --native) the card is drawn at a smaller size when its arithmetic needs it
// (cardsize.h): the picture is then width x height square pixels, each framebuffer pixel
// a block x block square of it, the blocks centred and the rest black. The PNG is that
// picture; on a screen, a native picture goes on the output unscaled.
#pragma once

#include <cstdint>

#include "platform/raster.h"

namespace platform {

struct picture {
    int32_t width = 0;   // in pixels; the framebuffer's own at a mode's own size
    int32_t height = 0;
    int32_t block = 1;   // each framebuffer pixel is block x block picture pixels
    bool sized = false;  // a size of its own rather than the mode's
    bool native = false; // that size is the output's own (--native)
};

// Where the framebuffer's blocks start in the picture: the black left of them and above.
inline int32_t pictureleft(const picture& p, const framebuffer& fb) {
    return (p.width - fb.width * p.block) / 2;
}
inline int32_t picturetop(const picture& p, const framebuffer& fb) {
    return (p.height - fb.height * p.block) / 2;
}

// Row y of the picture: `row` gets p.width colour numbers. Returns `row`, or, where the
// row is one of the framebuffer's own (block 1, no black beside it), that row itself.
const uint8_t* picturerow(const picture& p, const framebuffer& fb, int32_t y, uint8_t* row);

}  // namespace platform
