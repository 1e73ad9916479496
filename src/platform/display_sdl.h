// The layer for a real screen, on SDL2: the whole screen of a monitor, or a window,
// wherever SDL's video starts (X11, Wayland, or the bare console through KMS/DRM).
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/earlyexit.h"
#include "platform/placement.h"

namespace platform {

// Makes the screen layer for the display options. Returns {} with the layer in `layer`,
// or the exit status to end with at once, after the one-line `message`: 2 when the
// screen has no monitor `monitor` (1 = the first; 0 = no choice), 1 when the screen is
// the bare console and its keyboard cannot be read. A machine where SDL's video does not
// start still gets a layer; it is just never available, so detection finds nothing.
// `how` magnifies a mode shown at its own size.
earlyexit makescreen(bool window, int monitor, scaling how, std::unique_ptr<display>& layer,
                     std::string& message);

}  // namespace platform
