#include "platform/sdlapi.h"

#include <dlfcn.h>

#include <cstring>

namespace platform {
namespace {

// Fills the table from `lib`; false when a function is missing.
bool bind(void* lib, sdlfunctions& f) {
    bool all = true;
    // A function pointer cannot be converted from dlsym's object pointer by a cast in
    // portable C++; copying the bits is what POSIX promises to work.
#define TESTCARD_SDL_BIND(name)                                        \
    {                                                                  \
        void* sym = ::dlsym(lib, "SDL_" #name);                        \
        static_assert(sizeof f.name == sizeof sym);                    \
        if (sym == nullptr) all = false;                               \
        std::memcpy(static_cast<void*>(&f.name), static_cast<const void*>(&sym), sizeof sym); \
    }
    TESTCARD_SDL_FUNCTIONS(TESTCARD_SDL_BIND)
#undef TESTCARD_SDL_BIND
    return all;
}

}  // namespace

const sdlfunctions* opensdl() {
    static sdlfunctions table;
    static int state = 0;  // 0: not tried yet, 1: open, -1: not to be had
    if (state == 0) {
        // Never closed: SDL's own threads and handlers may outlive any one screen.
        void* lib = ::dlopen(sdllibrary, RTLD_LAZY | RTLD_LOCAL);
        state = lib != nullptr && bind(lib, table) ? 1 : -1;
        if (state < 0 && lib != nullptr) ::dlclose(lib);
    }
    return state > 0 ? &table : nullptr;
}

}  // namespace platform
