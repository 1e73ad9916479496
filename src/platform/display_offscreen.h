#pragma once

#include <memory>
#include <string>

#include "platform/display.h"

namespace platform {

// The layer behind --output: the picture goes to `path` ("-" for standard output) when
// the screen is given back.
std::unique_ptr<display> makeoffscreen(const std::string& path);

}  // namespace platform
