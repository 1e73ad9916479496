// The screen layer on SDL2.
//
// The kit draws into its own 8-bit framebuffer. Whenever the keyboard is looked at, a
// picture that changed since it was last shown is expanded through the mode's palette
// into one streaming 32-bit texture and presented where placement.h puts it; an
// unchanged picture is presented again only when the window system asks (exposed,
// resized). SDL's renderer has no usable palette texture, and its logical size and
// integer scaling apply one factor to both axes, which cannot keep non-square pixels, so
// the destination is computed here from the renderer's output size in real pixels.
//
// Waiting: with no keystroke waiting, bioskey(1) sleeps in SDL_WaitEventTimeout until an
// event comes or the second of the time of day changes, so the clock loop that polls it
// as fast as it can stays idle and still sees each new second at once.
#include "platform/display_sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

#include "platform/display_sdlkeys.h"
#include "platform/graphics.h"
#include "platform/placement.h"
#include "platform/signals.h"

namespace platform {
namespace {

constexpr uint16_t closekey = 0x011B;  // closing the window reads as ESC
constexpr size_t buffersize = 15;      // the keystrokes a PC keyboard buffer holds
// The longest single wait. The wait ends at the next change of the second anyway; this
// bounds how late a signal is noticed, since SDL restarts an interrupted wait in full.
constexpr int64_t maxwaitms = 250;
// Waits that keep failing for this long mean the screen no longer answers.
constexpr int64_t failinglimitms = 5000;

void writeconsole(const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

int64_t nowms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Milliseconds from now until just past the next change of the time of day's second.
int64_t untilnextsecond() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return (999'999'999 - t.tv_nsec) / 1'000'000 + 1;
}

// ---- The console keyboard ----
//
// On the bare console SDL switches the console's keyboard off while its video runs, so
// that keys go to the program only and never reach the shell, and switches it back in
// SDL_Quit. With SDL's own signal handlers off nothing else would switch it back, so the
// mode found at start is kept here and given back by the signal handlers, on a stop,
// and at exit.
int consolefd = -1;
int consolemode = 0;
volatile sig_atomic_t consolemuted = 0;

void giveconsole() {  // async-signal-safe
    if (consolefd >= 0 && consolemuted != 0) ::ioctl(consolefd, KDSKBMODE, consolemode);
}
void retakeconsole() {  // async-signal-safe: after a stop, while SDL still runs
    if (consolefd >= 0 && consolemuted != 0) ::ioctl(consolefd, KDSKBMODE, K_OFF);
}
void giveconsoleatexit() { giveconsole(); }

void guardconsole() {
    static bool done = false;
    if (done) return;
    done = true;
    const int fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    int mode = 0;
    if (::ioctl(fd, KDGKBMODE, &mode) != 0) {  // a terminal, not a virtual console
        ::close(fd);
        return;
    }
    consolefd = fd;
    consolemode = mode;
    onsignalrestore(giveconsole);
    onsignalstop(giveconsole, retakeconsole);
    std::atexit(giveconsoleatexit);
}

// ---- Losing the display ----

// Ends the run after the display went away: one line on the console, then the screen
// and the terminal are given back as for a hangup, which is what this is.
[[noreturn]] void lose(const std::string& why) {
    writeconsole("testcard: lost the display (" + why + ")\n");
    endbysignal(SIGHUP);
}

// Xlib ends the process with a message of several lines when the connection to the X
// server breaks, and no Xlib call may be made from then on, not even to close the
// window. So the message is written here and the signal handlers' restore steps end the
// run, as for a hangup.
using xioerrorhandler = int (*)(void*);
using setxioerrorhandler = xioerrorhandler (*)(xioerrorhandler);
setxioerrorhandler setxio = nullptr;
xioerrorhandler previousxio = nullptr;

int onxlost(void*) {
    static constexpr char text[] = "testcard: lost the display (the X server went away)\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
    endwithoutdisplay(128 + SIGHUP);  // a hangup is what this is
}

template <typename F>
F findsymbol(const char* library, const char* name) {
    void* lib = ::dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (lib == nullptr) return nullptr;
    void* sym = ::dlsym(lib, name);
    ::dlclose(lib);  // SDL keeps the library loaded
    F f = nullptr;
    static_assert(sizeof f == sizeof sym);
    std::memcpy(&f, &sym, sizeof f);
    return f;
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

// SDL reports a Wayland compositor that went away as a request to quit; the display
// connection's error state tells the two apart.
bool waylandlost(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_WAYLAND || info.info.wl.display == nullptr)
        return false;
    using geterror = int (*)(void*);
    static const geterror displayerror =
        findsymbol<geterror>("libwayland-client.so.0", "wl_display_get_error");
    return displayerror != nullptr && displayerror(info.info.wl.display) != 0;
}

// ---- The layer ----

class sdlscreen final : public display {
public:
    sdlscreen(bool window, int monitor) : window_(window), monitor_(monitor) {}
    ~sdlscreen() override {
        closewindow();
        stopvideo();
    }
    sdlscreen(const sdlscreen&) = delete;
    sdlscreen& operator=(const sdlscreen&) = delete;

    // Starts SDL's video, again after stopvideo(); a failure is final.
    bool startvideo() {
        if (videoup_) return true;
        if (videofailed_) return false;
        // Before SDL_Init: the project's handlers own SIGINT and SIGTERM.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_APP_NAME, "testcard");
        // Only drivers that show something and read a keyboard: SDL would otherwise fall
        // back to its off-screen driver where there is no screen, and the run would never
        // end. Wayland is tried only where a compositor can be (the client library
        // complains on the console when there is no runtime directory). SDL_VIDEODRIVER
        // in the environment still chooses, but never a driver without a screen.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, runtime != nullptr && *runtime != '\0'
                                              ? "x11,wayland,KMSDRM"
                                              : "x11,KMSDRM");
        guardconsole();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            videofailed_ = true;
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        driver_ = driver != nullptr ? driver : "";
        if (driver_ == "offscreen" || driver_ == "dummy" || driver_ == "evdev") {
            SDL_Quit();
            videofailed_ = true;
            return false;
        }
        videoup_ = true;
        onconsole_ = SDL_strcasecmp(driver_.c_str(), "KMSDRM") == 0;
        // SDL leaves the console keyboard on when asked to (for debugging).
        if (onconsole_ && std::getenv("SDL_INPUT_LINUX_KEEP_KBD") == nullptr) consolemuted = 1;
        if (driver_ == "x11") watchx11();
        return true;
    }

    // Shuts SDL down, which gives the console keyboard back; typed-ahead input that
    // reached the console all the same is dropped, so it never reaches the shell.
    void stopvideo() {
        if (!videoup_) return;
        unwatchx11();
        SDL_Quit();
        videoup_ = false;
        consolemuted = 0;
        if (onconsole_ && consolefd >= 0) ::tcflush(consolefd, TCIFLUSH);
    }

    bool onconsole() const { return onconsole_; }

    bool available() override { return startvideo(); }

    int16_t open(const modeinfo& mode, const framebuffer& fb) override {
        if (!startvideo()) return errnotdetected;
        closewindow();
        const int displays = SDL_GetNumVideoDisplays();
        const int index = monitor_ > 0 ? monitor_ - 1 : 0;
        if (displays < 1 || index >= displays) return errnotdetected;
        mode_ = &mode;
        fb_ = fb;
        if (!openwindow(index)) {
            writeconsole(std::string("testcard: cannot open the screen: ") + SDL_GetError() +
                         "\n");
            closewindow();
            return errnotdetected;
        }
        keys_.clear();
        closed_ = false;
        uploaded_ = false;
        dirty_ = true;
        failingsince_ = -1;
        show();  // black straight away; the card follows at the first look at the keyboard
        pump();
        return 0;
    }

    uint16_t peekkey() override {
        pump();
        show();
        if (keys_.empty()) {
            waitforinput();
            show();
        }
        return keys_.empty() ? 0 : keys_.front();
    }

    uint16_t takekey() override {
        for (;;) {
            pump();
            show();
            if (!keys_.empty()) {
                const uint16_t k = keys_.front();
                keys_.pop_front();
                return k;
            }
            waitforinput();
        }
    }

    bool close(std::string& /*failure*/) override {
        closewindow();
        stopvideo();
        return true;
    }

private:
    bool openwindow(int index) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(index, &bounds) != 0) return false;
        const int where = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(static_cast<unsigned>(index)));
        uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
        int w = bounds.w;
        int h = bounds.h;
        if (window_) {
            flags |= SDL_WINDOW_RESIZABLE;
            SDL_Rect usable = bounds;
            SDL_GetDisplayUsableBounds(index, &usable);
            windowsize(usable.w * 9 / 10, usable.h * 9 / 10, w, h);
        } else {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
        const std::string title = std::string("testcard ") + mode_->name;
        win_ = SDL_CreateWindow(title.c_str(), where, where, w, h, flags);
        if (win_ == nullptr) return false;
        renderer_ = SDL_CreateRenderer(win_, -1, 0);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr || !maketextures()) return false;
        palette_.fill(0xFF000000U);
        for (int16_t i = 0; i < mode_->colours && i < 256; ++i)
            palette_[static_cast<size_t>(i)] = 0xFF000000U | mode_->palette[i];
        if (!window_) SDL_ShowCursor(SDL_DISABLE);
        SDL_StopTextInput();  // key presses are all that is wanted, not composed text
        return true;
    }

    // A window of a whole multiple of the mode's width and its physical shape, as large
    // as fits in maxw x maxh, else the shape fitted there.
    void windowsize(int maxw, int maxh, int& w, int& h) const {
        const int64_t pw = int64_t{mode_->width} * mode_->xasp;
        const int64_t ph = int64_t{mode_->height} * mode_->yasp;
        for (int k = 8; k >= 1; --k) {
            const int64_t ww = int64_t{k} * mode_->width;
            const int64_t hh = (2 * ww * ph + pw) / (2 * pw);
            if (ww <= maxw && hh <= maxh) {
                w = static_cast<int>(ww);
                h = static_cast<int>(hh);
                return;
            }
        }
        const placement p = place(*mode_, std::max(maxw, 1), std::max(maxh, 1));
        w = std::max(p.w, 1);
        h = std::max(p.h, 1);
    }

    bool maketextures() {
        droptextures();
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, mode_->width, mode_->height);
        return texture_ != nullptr;
    }

    void droptextures() {
        if (magnified_ != nullptr) SDL_DestroyTexture(magnified_);
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        magnified_ = nullptr;
        texture_ = nullptr;
        magnifiedw_ = magnifiedh_ = 0;
    }

    void closewindow() {
        droptextures();
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (win_ != nullptr) SDL_DestroyWindow(win_);
        renderer_ = nullptr;
        win_ = nullptr;
        mode_ = nullptr;
    }

    void push(uint16_t key) {
        if (keys_.size() < buffersize) keys_.push_back(key);  // a full buffer drops it
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
                if (const uint16_t k = pckeystroke(e.key.keysym.scancode, e.key.keysym.mod))
                    push(k);
                break;
            case SDL_QUIT:
                if (waylandlost(win_)) lose("the compositor went away");
                closing();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: closing(); break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED: dirty_ = true; break;
                    default: break;
                }
                break;
            case SDL_RENDER_TARGETS_RESET: dirty_ = true; break;
            case SDL_RENDER_DEVICE_RESET:
                // Every texture is gone with the device.
                if (renderer_ != nullptr && mode_ != nullptr && !maketextures())
                    lose(std::string("the renderer was reset: ") + SDL_GetError());
                uploaded_ = false;
                break;
            default: break;
        }
    }

    // Closing the window, or the desktop asking the program to quit, is one keystroke.
    void closing() {
        if (closed_) return;
        closed_ = true;
        push(closekey);
    }

    void pump() {
        if (!videoup_) return;
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) handle(e);
    }

    // Waits until a keystroke arrives or the second changes, never longer than maxwaitms;
    // checks for a signal after every wait.
    void waitforinput() {
        if (!videoup_) return;
        const int64_t deadline = nowms() + std::min(untilnextsecond(), maxwaitms);
        for (;;) {
            const int64_t left = deadline - nowms();
            if (left <= 0) return;
            SDL_Event e;
            int got = 0;
            if (onconsole_) {
                // SDL cannot sleep on the console's input devices and would poll them
                // every millisecond; every 10 is quick enough for a key and stays idle.
                got = SDL_PollEvent(&e);
                if (got == 0) SDL_Delay(static_cast<uint32_t>(std::min<int64_t>(left, 10)));
            } else {
                SDL_ClearError();
                got = SDL_WaitEventTimeout(&e, static_cast<int>(left));
                if (got == 0 && nowms() < deadline) {
                    // SDL_WaitEventTimeout answers 0 for an error as for a timeout: one
                    // that comes back early with an error set has failed. Sleep out the
                    // rest rather than try again at once, and give up on a screen whose
                    // waits keep failing.
                    const char* error = SDL_GetError();
                    if (error != nullptr && *error != '\0') {
                        const int64_t now = nowms();
                        if (failingsince_ < 0) failingsince_ = now;
                        if (now - failingsince_ > failinglimitms)
                            lose(std::string("waiting for its events fails: ") + error);
                        SDL_Delay(static_cast<uint32_t>(std::max<int64_t>(deadline - now, 1)));
                    } else {
                        SDL_Delay(1);
                    }
                } else {
                    failingsince_ = -1;
                }
            }
            if (const int s = pendingsignal(); s != 0) endbysignal(s);
            if (got != 0) {
                handle(e);
                pump();
                if (!keys_.empty()) return;
                show();  // an exposed or resized window is drawn again at once
            }
        }
    }

    // Presents the picture when the kit changed it or the window needs it.
    void show() {
        if (renderer_ == nullptr || mode_ == nullptr) return;
        const uint32_t changes = kitchanges();
        const bool changed = !uploaded_ || changes != shownchanges_;
        if (!changed && !dirty_) return;
        if (changed) {
            if (!upload()) return;
            shownchanges_ = changes;
            uploaded_ = true;
        }
        present();
        dirty_ = false;
    }

    bool upload() {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
        const auto width = static_cast<size_t>(fb_.width);
        for (int32_t y = 0; y < fb_.height; ++y) {
            auto* row = static_cast<uint32_t*>(
                static_cast<void*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch));
            const uint8_t* src = fb_.pixels + static_cast<size_t>(y) * width;
            for (size_t x = 0; x < width; ++x) row[x] = palette_[src[x]];
        }
        SDL_UnlockTexture(texture_);
        return true;
    }

    // The whole-factor magnification as a render target, kept while its size holds.
    SDL_Texture* magnified(int w, int h) {
        if (magnified_ != nullptr && magnifiedw_ == w && magnifiedh_ == h) return magnified_;
        if (magnified_ != nullptr) SDL_DestroyTexture(magnified_);
        magnified_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, w, h);
        magnifiedw_ = magnified_ != nullptr ? w : 0;
        magnifiedh_ = magnified_ != nullptr ? h : 0;
        return magnified_;
    }

    void present() {
        int outw = 0;
        int outh = 0;
        if (SDL_GetRendererOutputSize(renderer_, &outw, &outh) != 0) return;
        const placement p = place(*mode_, outw, outh);
        SDL_Texture* source = texture_;
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
        if (p.smooth) {
            // Repeat pixels by the whole factors first, so that only the remaining
            // fraction is filtered and the pixels stay sharp.
            scale = SDL_ScaleModeLinear;
            if ((p.factorx > 1 || p.factory > 1) &&
                SDL_RenderTargetSupported(renderer_) == SDL_TRUE) {
                SDL_Texture* big = magnified(p.factorx * mode_->width, p.factory * mode_->height);
                if (big != nullptr && SDL_SetRenderTarget(renderer_, big) == 0) {
                    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
                    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
                    SDL_SetRenderTarget(renderer_, nullptr);
                    source = big;
                }
            }
        }
        SDL_SetTextureScaleMode(source, scale);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);  // the letterbox, every frame
        if (p.w > 0 && p.h > 0) {
            const SDL_Rect to{p.x, p.y, p.w, p.h};
            SDL_RenderCopy(renderer_, source, nullptr, &to);
        }
        SDL_RenderPresent(renderer_);
    }

    const bool window_;
    const int monitor_;
    bool videoup_ = false;
    bool videofailed_ = false;
    bool onconsole_ = false;
    std::string driver_;

    const modeinfo* mode_ = nullptr;
    framebuffer fb_;
    SDL_Window* win_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* magnified_ = nullptr;
    int magnifiedw_ = 0;
    int magnifiedh_ = 0;
    std::array<uint32_t, 256> palette_{};

    uint32_t shownchanges_ = 0;
    bool uploaded_ = false;
    bool dirty_ = false;
    int64_t failingsince_ = -1;
    std::deque<uint16_t> keys_;
    bool closed_ = false;
};

}  // namespace

bool keyboardreadable(const char* dir) {
    DIR* d = ::opendir(dir);
    if (d == nullptr) return false;
    constexpr size_t bits = 8 * sizeof(unsigned long);
    bool found = false;
    while (!found) {
        const dirent* e = ::readdir(d);
        if (e == nullptr) break;
        if (std::strncmp(e->d_name, "event", 5) != 0) continue;
        const std::string path = std::string(dir) + "/" + e->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        unsigned long keys[KEY_MAX / bits + 1] = {};
        if (::ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys) >= 0) {
            auto has = [&](unsigned key) { return ((keys[key / bits] >> (key % bits)) & 1U) != 0; };
            found = has(KEY_ENTER) || has(KEY_ESC) || has(KEY_SPACE) || has(KEY_A);
        }
        ::close(fd);
    }
    ::closedir(d);
    return found;
}

int makescreen(bool window, int monitor, std::unique_ptr<display>& layer, std::string& message) {
    auto screen = std::make_unique<sdlscreen>(window, monitor);
    if (screen->startvideo()) {
        const int displays = SDL_GetNumVideoDisplays();
        if (monitor > 0 && monitor > displays) {
            message = "testcard: there is no monitor " + std::to_string(monitor) + "; this screen has " +
                      std::to_string(displays) + " (see 'testcard --help')\n";
            return 2;
        }
        if (screen->onconsole()) {
            if (!keyboardreadable("/dev/input")) {
                message =
                    "testcard: cannot read the keyboard: no keyboard under /dev/input can be "
                    "opened (this user needs access to the input devices)\n";
                return 1;
            }
            // Until graphics starts the console keyboard belongs to the console (the
            // menus read it).
            screen->stopvideo();
        }
    }
    layer = std::move(screen);
    return -1;
}

}  // namespace platform
