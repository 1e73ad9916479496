// The least an SDL program does to show something: start SDL's video, open a window and
// present one frame; then it waits to be ended. The yardstick for the time until the
// card is on the screen (bench/firstframe.py).
//
//   sdlprobe [--window WxH] [--renderer]
//
// Full screen on the first monitor unless --window gives a window's size; the window is
// the one testcard opens (a full-screen one is made at the monitor's size). The frame is
// one grey fill sent through the window's surface as testcard sends its picture on X11
// (shared-memory images, SDL's GPU emulation of the surface turned off), or through
// SDL's renderer with --renderer.
#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    int w = 0;
    int h = 0;
    bool renderer = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc &&
            std::sscanf(argv[++i], "%dx%d", &w, &h) == 2)
            continue;
        if (std::strcmp(argv[i], "--renderer") == 0) {
            renderer = true;
            continue;
        }
        std::fprintf(stderr, "usage: sdlprobe [--window WxH] [--renderer]\n");
        return 2;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdlprobe: %s\n", SDL_GetError());
        return 1;
    }
    const Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI |
                         (w > 0 ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (w <= 0) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(0, &bounds) != 0) return 1;
        w = bounds.w;
        h = bounds.h;
    }
    SDL_Window* window =
        SDL_CreateWindow("sdlprobe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window == nullptr) {
        std::fprintf(stderr, "sdlprobe: %s\n", SDL_GetError());
        return 1;
    }
    if (renderer) {
        SDL_Renderer* r = SDL_CreateRenderer(window, -1, 0);
        if (r == nullptr) return 1;
        SDL_SetRenderDrawColor(r, 128, 128, 128, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
    } else {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        if (s == nullptr) return 1;
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 128, 128, 128));
        SDL_UpdateWindowSurface(window);
    }
    for (;;) {
        SDL_Event e;
        while (SDL_WaitEvent(&e) != 0)
            if (e.type == SDL_QUIT) {
                SDL_Quit();
                return 0;
            }
    }
}
