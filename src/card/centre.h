// The buffer the driver caption draws its letters from.
#pragma once

// One letter and its terminating zero: the caption stores each letter of the driver's
// name in the first character and draws the buffer. A space until the first caption.
extern char captionchar[2];
