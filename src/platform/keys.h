// The keystroke codes that bioskey gives: scan code times 256 plus the character code.
// Keys without a character have character 0 and a scan code that is not 0, so that a
// waiting keystroke never reads as "none".
#pragma once

#include <cstdint>

namespace keycode {
constexpr uint16_t esc = 0x011B;
constexpr uint16_t enter = 0x1C0D;
constexpr uint16_t nul = 0x0300;  // the NUL byte (Ctrl+Space, Ctrl+@)
constexpr uint16_t up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
constexpr uint16_t home = 0x4700, end = 0x4F00, pageup = 0x4900, pagedown = 0x5100;
constexpr uint16_t insert = 0x5200, del = 0x5300, centre = 0x4C00, backtab = 0x0F00;
constexpr uint16_t f1 = 0x3B00, f2 = 0x3C00, f3 = 0x3D00, f4 = 0x3E00, f5 = 0x3F00;
constexpr uint16_t f6 = 0x4000, f7 = 0x4100, f8 = 0x4200, f9 = 0x4300, f10 = 0x4400;
constexpr uint16_t f11 = 0x8500, f12 = 0x8600;
// A key with no character and no key of its own here: a character outside ASCII, an
// Alt combination, a sequence that is not known, a byte that is not UTF-8.
constexpr uint16_t other = 0xFF00;
}  // namespace keycode

// Character codes, the low byte of a keystroke code: all that a menu looks at, and all
// that a keyboard without scan codes (bytes on standard input) can give.
namespace keychar {
constexpr uint8_t enter = keycode::enter & 0xFFU;  // 13, carriage return
constexpr uint8_t esc = keycode::esc & 0xFFU;      // 27
}  // namespace keychar
