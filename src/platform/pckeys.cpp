#include "platform/pckeys.h"

namespace platform {
namespace {

enum class kind : uint8_t {
    plain,
    letter,  // Caps Lock swaps normal and shift
    pad,     // a keypad digit: normal is the cursor key it doubles as, shift the digit
};

// What a key gives alone, with Shift, with Ctrl and with Alt; 0 where nothing is stored.
struct pckey {
    uint8_t usage;     // USB HID usage, keyboard page (SDL's scancode)
    const char* code;  // KeyboardEvent.code; nullptr where the page has no name of its own
    uint16_t normal, shift, ctrl, alt;
    kind type;
};

// Letters: scan code, character a..z; Ctrl gives 1..26, Alt the scan code alone.
constexpr pckey letter(uint8_t usage, const char* code, uint16_t scan, char c) {
    const auto n = static_cast<uint16_t>(scan << 8);
    return {usage,
            code,
            static_cast<uint16_t>(n | static_cast<uint8_t>(c)),
            static_cast<uint16_t>(n | static_cast<uint8_t>(c - 32)),
            static_cast<uint16_t>(n | static_cast<uint8_t>(c - 96)),
            n,
            kind::letter};
}

// The keypad's digit keys: the cursor key, the digit with Num Lock (or Shift), Ctrl.
constexpr pckey pad(uint8_t usage, const char* code, uint16_t cursor, uint16_t digit,
                    uint16_t ctrl) {
    return {usage, code, cursor, digit, ctrl, digit, kind::pad};
}

constexpr pckey keys[] = {
    letter(0x04, "KeyA", 0x1E, 'a'), letter(0x05, "KeyB", 0x30, 'b'),
    letter(0x06, "KeyC", 0x2E, 'c'), letter(0x07, "KeyD", 0x20, 'd'),
    letter(0x08, "KeyE", 0x12, 'e'), letter(0x09, "KeyF", 0x21, 'f'),
    letter(0x0A, "KeyG", 0x22, 'g'), letter(0x0B, "KeyH", 0x23, 'h'),
    letter(0x0C, "KeyI", 0x17, 'i'), letter(0x0D, "KeyJ", 0x24, 'j'),
    letter(0x0E, "KeyK", 0x25, 'k'), letter(0x0F, "KeyL", 0x26, 'l'),
    letter(0x10, "KeyM", 0x32, 'm'), letter(0x11, "KeyN", 0x31, 'n'),
    letter(0x12, "KeyO", 0x18, 'o'), letter(0x13, "KeyP", 0x19, 'p'),
    letter(0x14, "KeyQ", 0x10, 'q'), letter(0x15, "KeyR", 0x13, 'r'),
    letter(0x16, "KeyS", 0x1F, 's'), letter(0x17, "KeyT", 0x14, 't'),
    letter(0x18, "KeyU", 0x16, 'u'), letter(0x19, "KeyV", 0x2F, 'v'),
    letter(0x1A, "KeyW", 0x11, 'w'), letter(0x1B, "KeyX", 0x2D, 'x'),
    letter(0x1C, "KeyY", 0x15, 'y'), letter(0x1D, "KeyZ", 0x2C, 'z'),
    // The digit row.
    {0x1E, "Digit1", 0x0231, 0x0221, 0, 0x7800, kind::plain},
    {0x1F, "Digit2", 0x0332, 0x0340, 0x0300, 0x7900, kind::plain},
    {0x20, "Digit3", 0x0433, 0x0423, 0, 0x7A00, kind::plain},
    {0x21, "Digit4", 0x0534, 0x0524, 0, 0x7B00, kind::plain},
    {0x22, "Digit5", 0x0635, 0x0625, 0, 0x7C00, kind::plain},
    {0x23, "Digit6", 0x0736, 0x075E, 0x071E, 0x7D00, kind::plain},
    {0x24, "Digit7", 0x0837, 0x0826, 0, 0x7E00, kind::plain},
    {0x25, "Digit8", 0x0938, 0x092A, 0, 0x7F00, kind::plain},
    {0x26, "Digit9", 0x0A39, 0x0A28, 0, 0x8000, kind::plain},
    {0x27, "Digit0", 0x0B30, 0x0B29, 0, 0x8100, kind::plain},
    // Editing keys.
    {0x28, "Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00, kind::plain},
    {0x29, "Escape", 0x011B, 0x011B, 0x011B, 0x0100, kind::plain},
    {0x2A, "Backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00, kind::plain},
    {0x2B, "Tab", 0x0F09, 0x0F00, 0x9400, 0xA500, kind::plain},
    {0x2C, "Space", 0x3920, 0x3920, 0x3920, 0x3920, kind::plain},
    // Punctuation. The key beside Enter on 102-key keyboards (usage 0x32) is a second
    // backslash key; the page calls both "Backslash".
    {0x2D, "Minus", 0x0C2D, 0x0C5F, 0x0C1F, 0x8200, kind::plain},
    {0x2E, "Equal", 0x0D3D, 0x0D2B, 0, 0x8300, kind::plain},
    {0x2F, "BracketLeft", 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00, kind::plain},
    {0x30, "BracketRight", 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00, kind::plain},
    {0x31, "Backslash", 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00, kind::plain},
    {0x32, nullptr, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00, kind::plain},
    {0x33, "Semicolon", 0x273B, 0x273A, 0, 0x2700, kind::plain},
    {0x34, "Quote", 0x2827, 0x2822, 0, 0x2800, kind::plain},
    {0x35, "Backquote", 0x2960, 0x297E, 0, 0x2900, kind::plain},
    {0x36, "Comma", 0x332C, 0x333C, 0, 0x3300, kind::plain},
    {0x37, "Period", 0x342E, 0x343E, 0, 0x3400, kind::plain},
    {0x38, "Slash", 0x352F, 0x353F, 0, 0x3500, kind::plain},
    {0x64, "IntlBackslash", 0x565C, 0x567C, 0, 0, kind::plain},
    // Function keys.
    {0x3A, "F1", 0x3B00, 0x5400, 0x5E00, 0x6800, kind::plain},
    {0x3B, "F2", 0x3C00, 0x5500, 0x5F00, 0x6900, kind::plain},
    {0x3C, "F3", 0x3D00, 0x5600, 0x6000, 0x6A00, kind::plain},
    {0x3D, "F4", 0x3E00, 0x5700, 0x6100, 0x6B00, kind::plain},
    {0x3E, "F5", 0x3F00, 0x5800, 0x6200, 0x6C00, kind::plain},
    {0x3F, "F6", 0x4000, 0x5900, 0x6300, 0x6D00, kind::plain},
    {0x40, "F7", 0x4100, 0x5A00, 0x6400, 0x6E00, kind::plain},
    {0x41, "F8", 0x4200, 0x5B00, 0x6500, 0x6F00, kind::plain},
    {0x42, "F9", 0x4300, 0x5C00, 0x6600, 0x7000, kind::plain},
    {0x43, "F10", 0x4400, 0x5D00, 0x6700, 0x7100, kind::plain},
    {0x44, "F11", 0x8500, 0x8700, 0x8900, 0x8B00, kind::plain},
    {0x45, "F12", 0x8600, 0x8800, 0x8A00, 0x8C00, kind::plain},
    // The separate cursor block.
    {0x49, "Insert", 0x5200, 0x5200, 0x9200, 0xA200, kind::plain},
    {0x4A, "Home", 0x4700, 0x4700, 0x7700, 0x9700, kind::plain},
    {0x4B, "PageUp", 0x4900, 0x4900, 0x8400, 0x9900, kind::plain},
    {0x4C, "Delete", 0x5300, 0x5300, 0x9300, 0xA300, kind::plain},
    {0x4D, "End", 0x4F00, 0x4F00, 0x7500, 0x9F00, kind::plain},
    {0x4E, "PageDown", 0x5100, 0x5100, 0x7600, 0xA100, kind::plain},
    {0x4F, "ArrowRight", 0x4D00, 0x4D00, 0x7400, 0x9D00, kind::plain},
    {0x50, "ArrowLeft", 0x4B00, 0x4B00, 0x7300, 0x9B00, kind::plain},
    {0x51, "ArrowDown", 0x5000, 0x5000, 0x9100, 0xA000, kind::plain},
    {0x52, "ArrowUp", 0x4800, 0x4800, 0x8D00, 0x9800, kind::plain},
    // The keypad's operators and Enter, the same whatever Num Lock says.
    {0x54, "NumpadDivide", 0xE02F, 0xE02F, 0x9500, 0xA400, kind::plain},
    {0x55, "NumpadMultiply", 0x372A, 0x372A, 0x9600, 0x3700, kind::plain},
    {0x56, "NumpadSubtract", 0x4A2D, 0x4A2D, 0x8E00, 0x4A00, kind::plain},
    {0x57, "NumpadAdd", 0x4E2B, 0x4E2B, 0x9000, 0x4E00, kind::plain},
    {0x58, "NumpadEnter", 0xE00D, 0xE00D, 0xE00A, 0xA600, kind::plain},
    // The keypad's digit keys.
    pad(0x59, "Numpad1", 0x4F00, 0x4F31, 0x7500), pad(0x5A, "Numpad2", 0x5000, 0x5032, 0x9100),
    pad(0x5B, "Numpad3", 0x5100, 0x5133, 0x7600), pad(0x5C, "Numpad4", 0x4B00, 0x4B34, 0x7300),
    pad(0x5D, "Numpad5", 0x4C00, 0x4C35, 0x8F00), pad(0x5E, "Numpad6", 0x4D00, 0x4D36, 0x7400),
    pad(0x5F, "Numpad7", 0x4700, 0x4737, 0x7700), pad(0x60, "Numpad8", 0x4800, 0x4838, 0x8D00),
    pad(0x61, "Numpad9", 0x4900, 0x4939, 0x8400), pad(0x62, "Numpad0", 0x5200, 0x5230, 0x9200),
    pad(0x63, "NumpadDecimal", 0x5300, 0x532E, 0x9300),
};

uint16_t stroke(const pckey& k, uint16_t mods) {
    const bool alt = (mods & keymod::alt) != 0;
    const bool ctrl = (mods & keymod::ctrl) != 0;
    const bool shift = (mods & keymod::shift) != 0;
    if (k.type == kind::pad) {
        // Alt with a keypad digit composes a character code on a PC and stores nothing
        // until Alt is let go; a press here is one keystroke, so it counts as the digit.
        if (ctrl && !alt) return k.ctrl;
        const bool digits = ((mods & keymod::numlock) != 0) != shift;
        return digits || alt ? k.shift : k.normal;
    }
    if (alt) return k.alt;
    if (ctrl) return k.ctrl;
    const bool shifted =
        k.type == kind::letter && (mods & keymod::capslock) != 0 ? !shift : shift;
    return shifted ? k.shift : k.normal;
}

}  // namespace

uint16_t pckeyforusage(int usage, uint16_t mods) {
    for (const pckey& k : keys)
        if (k.usage == usage) return stroke(k, mods);
    return 0;
}

uint16_t pckeyforcode(std::string_view code, uint16_t mods) {
    for (const pckey& k : keys)
        if (k.code != nullptr && code == k.code) return stroke(k, mods);
    return 0;
}

}  // namespace platform
