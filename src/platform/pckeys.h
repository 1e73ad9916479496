// The keystroke codes a PC keyboard puts into its buffer, by physical key: one table for
// every display layer that reads key presses. SDL's scancodes are the USB HID usages of
// the keys, and a web page's KeyboardEvent.code names the same physical keys, so each
// row carries both.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The modifier and lock state that goes with a key press.
namespace keymod {
constexpr uint16_t shift = 1;
constexpr uint16_t ctrl = 2;
constexpr uint16_t alt = 4;
constexpr uint16_t capslock = 8;
constexpr uint16_t numlock = 16;
}  // namespace keymod

// The keystroke code (scan code x 256 + character) that a PC keyboard would store for
// the key with USB HID usage `usage` (keyboard page) pressed with `mods` (US layout, as
// the keyboard service reports it), or 0 when it stores nothing: the modifiers and lock
// keys alone, keys a PC keyboard lacks, and the few combinations its keyboard service
// drops (Ctrl with most digits, for instance).
uint16_t pckeyforusage(int usage, uint16_t mods);

// The same for the key that a KeyboardEvent.code names ("KeyA", "Digit8", "Numpad5").
uint16_t pckeyforcode(std::string_view code, uint16_t mods);

}  // namespace platform
