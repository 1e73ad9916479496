#include "platform/displaywatch.h"

#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/signals.h"

namespace platform {
namespace {

using xioerrorhandler = int (*)(void*);
using setxioerrorhandler = xioerrorhandler (*)(xioerrorhandler);
setxioerrorhandler setxio = nullptr;
xioerrorhandler previousxio = nullptr;

int onxlost(void*) {
    static constexpr char text[] = "testcard: lost the display (the X server went away)\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
    endwithoutdisplay(128 + SIGHUP);  // a hangup is what this is
}

// The function `name` of the open library `lib`, or nullptr.
template <typename F>
F symbolof(void* lib, const char* name) {
    void* sym = ::dlsym(lib, name);
    F f = nullptr;
    static_assert(sizeof f == sizeof sym);
    std::memcpy(&f, &sym, sizeof f);
    return f;
}

// `name` in `library`, when that library is loaded already.
template <typename F>
F findsymbol(const char* library, const char* name) {
    void* lib = ::dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (lib == nullptr) return nullptr;
    const F f = symbolof<F>(lib, name);
    ::dlclose(lib);  // whoever loaded it keeps it loaded
    return f;
}

// The leading fields of Xlib's XErrorEvent, unchanged since the first release of X11.
struct xerrorevent {
    int type;
    void* display;
    unsigned long resourceid;
    unsigned long serial;
    unsigned char errorcode;
    unsigned char requestcode;
    unsigned char minorcode;
};
constexpr unsigned char badwindow = 3;   // BadWindow
constexpr unsigned char sendevent = 25;  // X_SendEvent

using xerrorhandler = int (*)(void*, xerrorevent*);
using setxerrorhandler = xerrorhandler (*)(xerrorhandler);
xerrorhandler previousx = nullptr;

int onxerror(void* display, xerrorevent* error) {
    if (error != nullptr && error->errorcode == badwindow && error->requestcode == sendevent)
        return 0;  // an event for a window that is gone
    return previousx != nullptr ? previousx(display, error) : 0;
}

}  // namespace

void toleratex11() {
    static bool tried = false;
    if (tried) return;
    tried = true;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return;
    // Never closed: the handler must stay for as long as SDL may call it.
    void* lib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (lib == nullptr) return;
    const auto set = symbolof<setxerrorhandler>(lib, "XSetErrorHandler");
    if (set != nullptr) previousx = set(onxerror);
}

void watchx11() {
    setxio = findsymbol<setxioerrorhandler>("libX11.so.6", "XSetIOErrorHandler");
    if (setxio != nullptr) previousxio = setxio(onxlost);
}

void unwatchx11() {
    if (setxio != nullptr) setxio(previousxio);
    setxio = nullptr;
    previousxio = nullptr;
}

bool waylandlost(void* display) {
    if (display == nullptr) return false;
    using geterror = int (*)(void*);
    static const geterror displayerror =
        findsymbol<geterror>("libwayland-client.so.0", "wl_display_get_error");
    return displayerror != nullptr && displayerror(display) != 0;
}

}  // namespace platform
