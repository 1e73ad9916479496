// Writes a framebuffer as an indexed-colour PNG.
#pragma once

#include <string>

#include "platform/drivers.h"
#include "platform/picture.h"
#include "platform/raster.h"

namespace platform {

// Writes the picture that `fb` makes (picture.h) to `path` as a palette PNG: one pixel
// value per colour number, the bit depth the mode's colour count needs (1, 2, 4 or 8),
// the mode's palette in PLTE and the physical pixel shape in pHYs. Where and how the file
// is written (atomically, in place for devices and FIFOs, "-" for standard output) is
// outputfile's business. Returns false with a reason (as strerror gives it, or libpng's
// message); a failure leaves whatever was at `path` as it was.
bool writepng(const std::string& path, const framebuffer& fb, const picture& pic,
              const modeinfo& mode, std::string& reason);

}  // namespace platform
