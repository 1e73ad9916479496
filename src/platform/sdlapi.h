// SDL2, opened at run time: the program does not link it, so a run that shows nothing on
// a screen (a PNG, --help, a usage error) never loads it or the forty-odd libraries it
// brings, and a machine without it (or with a broken copy) simply has no screen.
//
// The screen layer calls SDL through this table only; its types and constants come from
// SDL's headers as usual.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform {

// Every SDL function the screen layer calls.
#define TESTCARD_SDL_FUNCTIONS(F)                                                    \
    F(ClearError) F(CreateRenderer) F(CreateTexture) F(CreateWindow) F(Delay)        \
    F(DestroyRenderer) F(DestroyTexture) F(DestroyWindow) F(GetCurrentVideoDriver)   \
    F(GetDisplayBounds) F(GetDisplayUsableBounds) F(GetError) F(GetNumVideoDisplays) \
    F(GetRendererOutputSize) F(GetWindowPixelFormat) F(GetWindowSize)                \
    F(GetWindowSizeInPixels) F(GetWindowSurface) F(GetWindowWMInfo) F(HideWindow)    \
    F(InitSubSystem) F(LockTexture) F(MapRGB) F(MinimizeWindow) F(PollEvent)         \
    F(PumpEvents) F(PushEvent) F(Quit) F(RaiseWindow) F(RenderClear) F(RenderCopy)   \
    F(RenderPresent) F(RenderTargetSupported) F(RestoreWindow) F(SetHint)            \
    F(SetRenderDrawColor) F(SetRenderTarget) F(SetTextureScaleMode)                  \
    F(SetWindowMinimumSize) F(ShowCursor) F(ShowWindow) F(StopTextInput)             \
    F(UnlockTexture) F(UpdateWindowSurface) F(UpdateWindowSurfaceRects)              \
    F(WaitEventTimeout)

struct sdlfunctions {
// A member's name cannot stand in parentheses.
#define TESTCARD_SDL_MEMBER(name) decltype(&SDL_##name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
    TESTCARD_SDL_FUNCTIONS(TESTCARD_SDL_MEMBER)
#undef TESTCARD_SDL_MEMBER
};

// The table, SDL's library opened on the first call; nullptr when it cannot be opened or
// lacks a function (then every later call says the same).
const sdlfunctions* opensdl();

// The library's file name, which opensdl() opens from the library path.
inline constexpr const char* sdllibrary = "libSDL2-2.0.so.0";

}  // namespace platform
