// Key presses on the SDL screen as the keyboard service's keystroke codes, through the
// shared table of pckeys.h.
#pragma once

#include <cstdint>

namespace platform {

// The keystroke code (scan code x 256 + character) that a PC keyboard would put into its
// buffer for the key at SDL scancode `scancode` with the SDL modifier state `modifiers`
// (US layout, as the keyboard service reports it), or 0 when it puts nothing there: the
// modifiers and lock keys alone, keys a PC keyboard lacks, and the few combinations its
// keyboard service drops (Ctrl with most digits, for instance).
uint16_t pckeystroke(int scancode, uint16_t modifiers);

}  // namespace platform
