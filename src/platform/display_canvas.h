// The layer for a web page: the picture on the page's canvas at the viewport's real
// device pixels, the keys from the page's key events. `how` places a classic mode at its
// own size, as on the desktop's screen (placement.h).
#pragma once

#include <memory>

#include "platform/display.h"
#include "platform/placement.h"

namespace platform {

std::unique_ptr<display> makecanvas(scaling how);

}  // namespace platform
