#include "platform/display_sdlkeys.h"

#include <SDL.h>

#include "platform/keys.h"

namespace platform {
namespace {

// What a key gives alone, with Shift, with Ctrl and with Alt; 0 where nothing is stored.
struct pckey {
    SDL_Scancode scancode;
    uint16_t normal, shift, ctrl, alt;
    bool letter;  // Caps Lock swaps normal and shift
};

// Letters: scan code, character a..z; Ctrl gives 1..26, Alt the scan code alone.
constexpr pckey letter(SDL_Scancode sc, uint16_t scan, char c) {
    const auto n = static_cast<uint16_t>(scan << 8);
    return {sc, static_cast<uint16_t>(n | static_cast<uint8_t>(c)),
            static_cast<uint16_t>(n | static_cast<uint8_t>(c - 32)),
            static_cast<uint16_t>(n | static_cast<uint8_t>(c - 96)), n, true};
}

constexpr pckey keys[] = {
    letter(SDL_SCANCODE_A, 0x1E, 'a'), letter(SDL_SCANCODE_B, 0x30, 'b'),
    letter(SDL_SCANCODE_C, 0x2E, 'c'), letter(SDL_SCANCODE_D, 0x20, 'd'),
    letter(SDL_SCANCODE_E, 0x12, 'e'), letter(SDL_SCANCODE_F, 0x21, 'f'),
    letter(SDL_SCANCODE_G, 0x22, 'g'), letter(SDL_SCANCODE_H, 0x23, 'h'),
    letter(SDL_SCANCODE_I, 0x17, 'i'), letter(SDL_SCANCODE_J, 0x24, 'j'),
    letter(SDL_SCANCODE_K, 0x25, 'k'), letter(SDL_SCANCODE_L, 0x26, 'l'),
    letter(SDL_SCANCODE_M, 0x32, 'm'), letter(SDL_SCANCODE_N, 0x31, 'n'),
    letter(SDL_SCANCODE_O, 0x18, 'o'), letter(SDL_SCANCODE_P, 0x19, 'p'),
    letter(SDL_SCANCODE_Q, 0x10, 'q'), letter(SDL_SCANCODE_R, 0x13, 'r'),
    letter(SDL_SCANCODE_S, 0x1F, 's'), letter(SDL_SCANCODE_T, 0x14, 't'),
    letter(SDL_SCANCODE_U, 0x16, 'u'), letter(SDL_SCANCODE_V, 0x2F, 'v'),
    letter(SDL_SCANCODE_W, 0x11, 'w'), letter(SDL_SCANCODE_X, 0x2D, 'x'),
    letter(SDL_SCANCODE_Y, 0x15, 'y'), letter(SDL_SCANCODE_Z, 0x2C, 'z'),
    // The digit row.
    {SDL_SCANCODE_1, 0x0231, 0x0221, 0, 0x7800, false},
    {SDL_SCANCODE_2, 0x0332, 0x0340, 0x0300, 0x7900, false},
    {SDL_SCANCODE_3, 0x0433, 0x0423, 0, 0x7A00, false},
    {SDL_SCANCODE_4, 0x0534, 0x0524, 0, 0x7B00, false},
    {SDL_SCANCODE_5, 0x0635, 0x0625, 0, 0x7C00, false},
    {SDL_SCANCODE_6, 0x0736, 0x075E, 0x071E, 0x7D00, false},
    {SDL_SCANCODE_7, 0x0837, 0x0826, 0, 0x7E00, false},
    {SDL_SCANCODE_8, 0x0938, 0x092A, 0, 0x7F00, false},
    {SDL_SCANCODE_9, 0x0A39, 0x0A28, 0, 0x8000, false},
    {SDL_SCANCODE_0, 0x0B30, 0x0B29, 0, 0x8100, false},
    {SDL_SCANCODE_MINUS, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200, false},
    {SDL_SCANCODE_EQUALS, 0x0D3D, 0x0D2B, 0, 0x8300, false},
    // Punctuation.
    {SDL_SCANCODE_LEFTBRACKET, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00, false},
    {SDL_SCANCODE_SEMICOLON, 0x273B, 0x273A, 0, 0x2700, false},
    {SDL_SCANCODE_APOSTROPHE, 0x2827, 0x2822, 0, 0x2800, false},
    {SDL_SCANCODE_GRAVE, 0x2960, 0x297E, 0, 0x2900, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00, false},
    {SDL_SCANCODE_NONUSHASH, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x565C, 0x567C, 0, 0, false},
    {SDL_SCANCODE_COMMA, 0x332C, 0x333C, 0, 0x3300, false},
    {SDL_SCANCODE_PERIOD, 0x342E, 0x343E, 0, 0x3400, false},
    {SDL_SCANCODE_SLASH, 0x352F, 0x353F, 0, 0x3500, false},
    // Editing keys.
    {SDL_SCANCODE_ESCAPE, keycode::esc, keycode::esc, keycode::esc, 0x0100, false},
    {SDL_SCANCODE_BACKSPACE, 0x0E08, 0x0E08, 0x0E7F, 0x0E00, false},
    {SDL_SCANCODE_TAB, 0x0F09, keycode::backtab, 0x9400, 0xA500, false},
    {SDL_SCANCODE_RETURN, keycode::enter, keycode::enter, 0x1C0A, 0x1C00, false},
    {SDL_SCANCODE_SPACE, 0x3920, 0x3920, 0x3920, 0x3920, false},
    // Function keys.
    {SDL_SCANCODE_F1, keycode::f1, 0x5400, 0x5E00, 0x6800, false},
    {SDL_SCANCODE_F2, keycode::f2, 0x5500, 0x5F00, 0x6900, false},
    {SDL_SCANCODE_F3, keycode::f3, 0x5600, 0x6000, 0x6A00, false},
    {SDL_SCANCODE_F4, keycode::f4, 0x5700, 0x6100, 0x6B00, false},
    {SDL_SCANCODE_F5, keycode::f5, 0x5800, 0x6200, 0x6C00, false},
    {SDL_SCANCODE_F6, keycode::f6, 0x5900, 0x6300, 0x6D00, false},
    {SDL_SCANCODE_F7, keycode::f7, 0x5A00, 0x6400, 0x6E00, false},
    {SDL_SCANCODE_F8, keycode::f8, 0x5B00, 0x6500, 0x6F00, false},
    {SDL_SCANCODE_F9, keycode::f9, 0x5C00, 0x6600, 0x7000, false},
    {SDL_SCANCODE_F10, keycode::f10, 0x5D00, 0x6700, 0x7100, false},
    {SDL_SCANCODE_F11, keycode::f11, 0x8700, 0x8900, 0x8B00, false},
    {SDL_SCANCODE_F12, keycode::f12, 0x8800, 0x8A00, 0x8C00, false},
    // The separate cursor block.
    {SDL_SCANCODE_INSERT, keycode::insert, keycode::insert, 0x9200, 0xA200, false},
    {SDL_SCANCODE_DELETE, keycode::del, keycode::del, 0x9300, 0xA300, false},
    {SDL_SCANCODE_HOME, keycode::home, keycode::home, 0x7700, 0x9700, false},
    {SDL_SCANCODE_END, keycode::end, keycode::end, 0x7500, 0x9F00, false},
    {SDL_SCANCODE_PAGEUP, keycode::pageup, keycode::pageup, 0x8400, 0x9900, false},
    {SDL_SCANCODE_PAGEDOWN, keycode::pagedown, keycode::pagedown, 0x7600, 0xA100, false},
    {SDL_SCANCODE_UP, keycode::up, keycode::up, 0x8D00, 0x9800, false},
    {SDL_SCANCODE_DOWN, keycode::down, keycode::down, 0x9100, 0xA000, false},
    {SDL_SCANCODE_LEFT, keycode::left, keycode::left, 0x7300, 0x9B00, false},
    {SDL_SCANCODE_RIGHT, keycode::right, keycode::right, 0x7400, 0x9D00, false},
    // The keypad's operators and Enter, the same whatever Num Lock says.
    {SDL_SCANCODE_KP_DIVIDE, 0xE02F, 0xE02F, 0x9500, 0xA400, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x372A, 0x372A, 0x9600, 0x3700, false},
    {SDL_SCANCODE_KP_MINUS, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00, false},
    {SDL_SCANCODE_KP_PLUS, 0x4E2B, 0x4E2B, 0x9000, 0x4E00, false},
    {SDL_SCANCODE_KP_ENTER, 0xE00D, 0xE00D, 0xE00A, 0xA600, false},
};

// The keypad's digit keys: the cursor key they double as, the digit with Num Lock (or
// Shift), the Ctrl code.
struct padkey {
    SDL_Scancode scancode;
    uint16_t cursor, digit, ctrl;
};
constexpr padkey pad[] = {
    {SDL_SCANCODE_KP_7, keycode::home, 0x4737, 0x7700},
    {SDL_SCANCODE_KP_8, keycode::up, 0x4838, 0x8D00},
    {SDL_SCANCODE_KP_9, keycode::pageup, 0x4939, 0x8400},
    {SDL_SCANCODE_KP_4, keycode::left, 0x4B34, 0x7300},
    {SDL_SCANCODE_KP_5, keycode::centre, 0x4C35, 0x8F00},
    {SDL_SCANCODE_KP_6, keycode::right, 0x4D36, 0x7400},
    {SDL_SCANCODE_KP_1, keycode::end, 0x4F31, 0x7500},
    {SDL_SCANCODE_KP_2, keycode::down, 0x5032, 0x9100},
    {SDL_SCANCODE_KP_3, keycode::pagedown, 0x5133, 0x7600},
    {SDL_SCANCODE_KP_0, keycode::insert, 0x5230, 0x9200},
    {SDL_SCANCODE_KP_PERIOD, keycode::del, 0x532E, 0x9300},
};

}  // namespace

uint16_t pckeystroke(int scancode, uint16_t modifiers) {
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    for (const pckey& k : keys) {
        if (k.scancode != scancode) continue;
        if (alt) return k.alt;
        if (ctrl) return k.ctrl;
        const bool shifted = k.letter && (modifiers & KMOD_CAPS) != 0 ? !shift : shift;
        return shifted ? k.shift : k.normal;
    }
    for (const padkey& k : pad) {
        if (k.scancode != scancode) continue;
        // Alt with a keypad digit composes a character code on a PC and stores nothing
        // until Alt is let go; a press here is one keystroke, so it counts as the digit.
        if (ctrl && !alt) return k.ctrl;
        const bool digits = ((modifiers & KMOD_NUM) != 0) != shift;
        return digits || alt ? k.digit : k.cursor;
    }
    return 0;
}

}  // namespace platform
