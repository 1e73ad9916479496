// The live clock and the wait for the key that ends the run.
#pragma once

#include <cstdint>

// The two digits of the field last drawn and their terminating zero; "00" at start.
extern char clockdigits[3];

// Draws `value` (0 to 99) as two digits centred on column x, over a bar from row top to
// row bottom in the current fill, the digits in the current colour.
void clockfield(int16_t x, int16_t top, int16_t bottom, int16_t value);

// Shows hours, minutes and seconds in the clock window until a key is pressed, then
// takes that keystroke out of the keyboard buffer and returns 0. Returns 1 without
// taking a key when the screen changes size first (a card at the output's own size in
// a window that was resized): the card must then be drawn anew.
int16_t clockstep();
