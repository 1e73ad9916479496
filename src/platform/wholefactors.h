// A classic size magnified by whole factors only, one per axis, so that every pixel of
// the mode is the same block of output pixels and nothing is filtered.
#pragma once

#include <cstdint>

#include "platform/placement.h"

namespace platform {

// Among the factor pairs whose picture fits in outw x outh, the one whose pixel shape
// (factorx : factory) comes closest to the mode's physical pixel shape (xasp : yasp),
// and of pairs equally close the largest; centred in the output. A mode larger than the
// output gets 1 x 1 and overhangs it (x or y negative). smooth is always false.
placement wholefactors(const modeinfo& mode, int32_t outw, int32_t outh);

}  // namespace platform
