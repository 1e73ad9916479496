// The layer for a web page: the picture on the page's canvas at the viewport's real
// device pixels, the keys from the page's key events.
#pragma once

#include <memory>

#include "platform/display.h"

namespace platform {

std::unique_ptr<display> makecanvas();

}  // namespace platform
