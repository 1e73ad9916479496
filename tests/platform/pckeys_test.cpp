// The shared key table through the names a web page gives its keys (KeyboardEvent.code);
// display_sdlkeys_test.cpp covers it through SDL's scancodes.
#include "platform/pckeys.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::keymod;
using platform::pckeyforcode;

TEST(PageKeys, GiveThePcCodes) {
    struct row {
        const char* code;
        uint16_t mods;
        uint16_t stroke;
    };
    constexpr row rows[] = {
        {"KeyA", 0, 0x1E61},
        {"KeyP", shift, 0x1950},
        {"KeyP", capslock, 0x1950},
        {"KeyP", capslock | shift, 0x1970},
        {"KeyC", ctrl, 0x2E03},
        {"KeyX", alt, 0x2D00},
        {"Digit8", 0, 0x0938},
        {"Digit8", capslock, 0x0938},
        {"Digit2", ctrl, 0x0300},
        {"Digit1", ctrl, 0},  // dropped by the keyboard service
        {"Enter", 0, 0x1C0D},
        {"NumpadEnter", 0, 0xE00D},
        {"Escape", 0, 0x011B},
        {"Backslash", shift, 0x2B7C},
        {"IntlBackslash", 0, 0x565C},
        {"F11", 0, 0x8500},
        {"ArrowLeft", ctrl, 0x7300},
        {"Numpad8", numlock, 0x4838},
        {"Numpad8", 0, 0x4800},
        {"Numpad8", numlock | shift, 0x4800},
        {"NumpadDecimal", ctrl, 0x9300},
        // Modifiers and locks alone, keys a PC keyboard lacks, and no name at all.
        {"ShiftLeft", shift, 0},
        {"CapsLock", 0, 0},
        {"MetaLeft", 0, 0},
        {"Lang1", 0, 0},
        {"", 0, 0},
        {"keya", 0, 0},  // names are exact
    };
    for (const row& r : rows)
        EXPECT_EQ(pckeyforcode(r.code, r.mods), r.stroke) << r.code << " with " << r.mods;
}

}  // namespace
