// The live clock and the wait for the key that ends the run.
#pragma once

// Shows hours, minutes and seconds in the clock window until a key is pressed, then
// takes that keystroke out of the keyboard buffer.
void clockstep();
