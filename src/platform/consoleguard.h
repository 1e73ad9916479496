// The keyboard of the bare console while the screen runs there.
//
// On a virtual console SDL switches the console's keyboard off while its video runs, so
// that keys go to the program only and never reach the shell, and switches it back when
// it shuts down. With SDL's own signal handlers off nothing else would switch it back
// after a signal, so the mode found at start is kept here and given back by the signal
// handlers, on a stop, and at exit.
#pragma once

namespace platform {

// Finds the controlling terminal's virtual console and arranges for its keyboard mode to
// be given back (signal handlers, stop and continue, exit). Call before the screen
// starts; later calls do nothing. A terminal that is not a virtual console is left alone.
void guardconsole();

// Tells the guard whether the console's keyboard is switched off now (the screen runs on
// the console and took it). Only then do the handlers touch the keyboard mode.
void consolemuted(bool muted);

// Drops what was typed on the console while its keyboard was off but reached it all the
// same, so that it never reaches the shell. Does nothing without a virtual console.
void dropconsoleinput();

// Whether a keyboard among the event devices in `dir` ("/dev/input") can be read, which
// is what the bare console needs to end the run.
bool keyboardreadable(const char* dir);

}  // namespace platform
