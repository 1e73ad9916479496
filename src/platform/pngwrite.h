// Writes a framebuffer as an indexed-colour PNG.
#pragma once

#include <string>

#include "platform/drivers.h"
#include "platform/raster.h"

namespace platform {

// Writes `fb` to `path` as a palette PNG: one pixel value per colour number, the bit
// depth the mode's colour count needs (1, 2, 4 or 8), the mode's palette in PLTE and the
// physical pixel shape in pHYs. The file is replaced atomically: a temporary file beside
// it is written, flushed to disk, given the permissions a new file gets and renamed over
// `path`, so a failure leaves an existing file untouched. `path` "-" writes to standard
// output. Returns false with a reason (as strerror gives it, or libpng's message).
bool writepng(const std::string& path, const framebuffer& fb, const modeinfo& mode,
              std::string& reason);

}  // namespace platform
