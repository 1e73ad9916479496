#include "platform/display_sdlkeys.h"

#include <SDL.h>

#include "platform/pckeys.h"

namespace platform {

// SDL's scancodes are the keys' USB HID usages, which the shared table is keyed by.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_RETURN == 0x28 &&
              SDL_SCANCODE_F1 == 0x3A && SDL_SCANCODE_KP_DIVIDE == 0x54 &&
              SDL_SCANCODE_NONUSBACKSLASH == 0x64);

uint16_t pckeystroke(int scancode, uint16_t modifiers) {
    uint16_t mods = 0;
    if ((modifiers & KMOD_SHIFT) != 0) mods |= keymod::shift;
    if ((modifiers & KMOD_CTRL) != 0) mods |= keymod::ctrl;
    if ((modifiers & KMOD_ALT) != 0) mods |= keymod::alt;
    if ((modifiers & KMOD_CAPS) != 0) mods |= keymod::capslock;
    if ((modifiers & KMOD_NUM) != 0) mods |= keymod::numlock;
    return pckeyforusage(scancode, mods);
}

}  // namespace platform
