// Key presses on the screen as keystroke codes (built only with the SDL screen layer).
#ifdef TESTCARD_HAVE_SDL

#include "platform/display_sdlkeys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using platform::pckeystroke;

// Typed as uint16_t so that the braced list of modifiers further down has one element type, as the
// loop over it requires.
constexpr uint16_t none = KMOD_NONE;

TEST(ScreenKeys, GiveThePcCodes) {
    struct row {
        SDL_Scancode key;
        uint16_t mod;
        // The high byte is the key's scan code and the low byte its character: A gives 0x1E and
        // 0x61, 'a'. Shift or Caps Lock alone makes that 0x41, and both together cancel out. Ctrl
        // gives the letter's place in the alphabet, so Z is 0x1A. Alt leaves 0, even with Ctrl
        // held, and can change the high byte too, as in 0x7800 for Alt+1. On the keypad Num Lock
        // selects the digit and Shift undoes it.
        uint16_t code;
    };
    constexpr row rows[] = {
        {SDL_SCANCODE_A, none, 0x1E61},
        {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
        {SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
        {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},
        {SDL_SCANCODE_A, KMOD_LCTRL, 0x1E01},
        {SDL_SCANCODE_Z, KMOD_RCTRL, 0x2C1A},
        {SDL_SCANCODE_A, KMOD_LALT, 0x1E00},
        {SDL_SCANCODE_A, KMOD_LALT | KMOD_LCTRL, 0x1E00},
        {SDL_SCANCODE_1, none, 0x0231},
        {SDL_SCANCODE_1, KMOD_LSHIFT, 0x0221},
        {SDL_SCANCODE_1, KMOD_CAPS, 0x0231},  // Caps Lock is for letters only
        {SDL_SCANCODE_1, KMOD_LALT, 0x7800},
        {SDL_SCANCODE_2, KMOD_LCTRL, 0x0300},
        {SDL_SCANCODE_RETURN, none, 0x1C0D},
        {SDL_SCANCODE_ESCAPE, none, 0x011B},
        {SDL_SCANCODE_BACKSPACE, none, 0x0E08},
        {SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00},
        {SDL_SCANCODE_SPACE, none, 0x3920},
        {SDL_SCANCODE_F1, none, 0x3B00},
        {SDL_SCANCODE_F1, KMOD_LSHIFT, 0x5400},
        {SDL_SCANCODE_F10, KMOD_LALT, 0x7100},
        {SDL_SCANCODE_F12, none, 0x8600},
        {SDL_SCANCODE_UP, none, 0x4800},
        {SDL_SCANCODE_LEFT, KMOD_LCTRL, 0x7300},
        {SDL_SCANCODE_KP_8, KMOD_NUM, 0x4838},
        {SDL_SCANCODE_KP_8, none, 0x4800},
        {SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, 0x4800},
        {SDL_SCANCODE_KP_5, none, 0x4C00},
        {SDL_SCANCODE_KP_ENTER, none, 0xE00D},
        {SDL_SCANCODE_KP_MULTIPLY, none, 0x372A},
    };
    for (const row& r : rows)
        EXPECT_EQ(pckeystroke(r.key, r.mod), r.code)
            << SDL_GetScancodeName(r.key) << " with modifiers " << r.mod;
}

// Every key of a PC keyboard stores a keystroke, alone, with Shift and with Alt, whatever
// the lock keys say, so that any of them ends the clock.
TEST(ScreenKeys, EveryPcKeyIsAKeystroke) {
    // The ranges rest on the order of SDL's scancodes. They leave out Caps Lock, Scroll Lock and
    // Num Lock, which sit between them and must give 0, as the next test checks.
    std::vector<SDL_Scancode> keys;
    for (int k = SDL_SCANCODE_A; k <= SDL_SCANCODE_SLASH; ++k) keys.push_back(static_cast<SDL_Scancode>(k));
    for (int k = SDL_SCANCODE_F1; k <= SDL_SCANCODE_F12; ++k) keys.push_back(static_cast<SDL_Scancode>(k));
    for (int k = SDL_SCANCODE_INSERT; k <= SDL_SCANCODE_UP; ++k) keys.push_back(static_cast<SDL_Scancode>(k));
    for (int k = SDL_SCANCODE_KP_DIVIDE; k <= SDL_SCANCODE_KP_PERIOD; ++k)
        keys.push_back(static_cast<SDL_Scancode>(k));
    keys.push_back(SDL_SCANCODE_NONUSBACKSLASH);
    for (const SDL_Scancode k : keys) {
        for (const uint16_t mod : {none, uint16_t{KMOD_LSHIFT}, uint16_t{KMOD_RALT},
                                   uint16_t{KMOD_CAPS}, uint16_t{KMOD_NUM}}) {
            if (k == SDL_SCANCODE_NONUSBACKSLASH && mod == KMOD_RALT) continue;  // AltGr layer
            // 0 means that the press stores no keystroke, so here it matters that the code is
            // non-zero, not which code it is.
            EXPECT_NE(pckeystroke(k, mod), 0) << SDL_GetScancodeName(k) << " with " << mod;
        }
    }
}

TEST(ScreenKeys, ModifiersAndLocksAloneAreNot) {
    constexpr SDL_Scancode keys[] = {
        SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT,   SDL_SCANCODE_LCTRL,       SDL_SCANCODE_RCTRL,
        SDL_SCANCODE_LALT,   SDL_SCANCODE_RALT,     SDL_SCANCODE_LGUI,        SDL_SCANCODE_RGUI,
        SDL_SCANCODE_MODE,   SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_SCROLLLOCK,
    };
    for (const SDL_Scancode k : keys) {
        EXPECT_EQ(pckeystroke(k, none), 0) << SDL_GetScancodeName(k);
        // Checked with other modifiers held too, since a chord such as Ctrl+Shift must not count
        // as a keystroke before an ordinary key joins it.
        EXPECT_EQ(pckeystroke(k, KMOD_LSHIFT | KMOD_LCTRL), 0) << SDL_GetScancodeName(k);
    }
}

}  // namespace

#endif  // TESTCARD_HAVE_SDL
