// The screen layer on SDL2: only the calls to SDL live here.
//
// The kit draws into its own 8-bit framebuffer. Whenever the keyboard is looked at, the
// picture is uploaded and presented as presentrule.h says: expanded through the mode's
// palette (compose.h) into one streaming 32-bit texture and presented where placement.h
// puts it. SDL's renderer has no usable palette texture, and its logical size and
// integer scaling apply one factor to both axes, which cannot keep non-square pixels, so
// the destination is computed here from the renderer's output size in real pixels.
//
// Waiting: with no keystroke waiting, bioskey(1) sleeps in SDL_WaitEventTimeout until an
// event comes or the second of the time of day changes, within the deadline that
// waitdeadline.h sets, so the clock loop that polls it as fast as it can stays idle and
// still sees each new second at once.
//
// The console keyboard's guard (consoleguard.h) and the watch for a display that went
// away (displaywatch.h) know nothing of SDL; this layer tells them when its video runs.
// Every stretch of calls that can wait for the display server runs inside an
// answerwatch (watchdog.h), so a server that stops answering ends the run.
//
// Stopping (Ctrl+Z): while graphics is on the signal handler only records the stop; the
// wait loop hides the window, lets the process stop, and shows the window again once it
// is continued (signals.h).
#include "platform/display_sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>

#include "platform/cardsize.h"
#include "platform/compose.h"
#include "platform/consoleguard.h"
#include "platform/display_sdlkeys.h"
#include "platform/displaywatch.h"
#include "platform/fdio.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/placement.h"
#include "platform/presentrule.h"
#include "platform/signals.h"
#include "platform/waitdeadline.h"
#include "platform/watchdog.h"
#include "platform/windowsize.h"

namespace platform {
namespace {

constexpr uint16_t closekey = keycode::esc;  // closing the window reads as ESC
constexpr size_t buffersize = 15;            // the keystrokes a PC keyboard buffer holds

// Ends the run after the display went away: one line on the console, then the screen
// and the terminal are given back as for a hangup, which is what this is.
[[noreturn]] void lose(const std::string& why) {
    writeall(STDERR_FILENO, "testcard: lost the display (" + why + ")\n");
    endbysignal(SIGHUP);
}

int64_t steadyms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// How far the time of day is into its current second, in nanoseconds.
int64_t intosecond() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_nsec;
}

// A wait's length as SDL_Delay takes it (always 1 to waitdeadline::longest here).
uint32_t ticks(int64_t ms) { return static_cast<uint32_t>(ms); }

// The wl_display of `window` when it is on Wayland, else nullptr.
void* waylanddisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_WAYLAND)
        return nullptr;
    return info.info.wl.display;
}

// SDL's video, started only where it shows something and reads a keyboard.
class sdlvideo {
public:
    // Starts it, again after stop(); a failure is final.
    bool start() {
        if (up_) return true;
        if (failed_) return false;
        const answerwatch watch;  // the connection and its first round trips
        sethints();
        guardconsole();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            failed_ = true;
            return false;
        }
        const char* found = SDL_GetCurrentVideoDriver();
        const std::string driver = found != nullptr ? found : "";
        if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
            SDL_Quit();
            failed_ = true;
            return false;
        }
        up_ = true;
        onconsole_ = SDL_strcasecmp(driver.c_str(), "KMSDRM") == 0;
        // SDL leaves the console keyboard on when asked to (for debugging).
        if (onconsole_ && std::getenv("SDL_INPUT_LINUX_KEEP_KBD") == nullptr) consolemuted(true);
        if (driver == "x11") watchx11();
        return true;
    }

    // Shuts SDL down, which gives the console keyboard back; typed-ahead input that
    // reached the console all the same is dropped, so it never reaches the shell.
    void stop() {
        if (!up_) return;
        const answerwatch watch;
        unwatchx11();
        SDL_Quit();
        up_ = false;
        consolemuted(false);
        if (onconsole_) dropconsoleinput();
    }

    bool up() const { return up_; }
    bool onconsole() const { return onconsole_; }

private:
    static void sethints() {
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
    }

    bool up_ = false;
    bool failed_ = false;
    bool onconsole_ = false;
};

// The picture in a window through SDL's renderer: one streaming 32-bit texture at the
// mode's size, drawn where placement.h puts it, the letterbox black.
class rendereroutput {
public:
    rendereroutput() = default;
    ~rendereroutput() { close(); }
    rendereroutput(const rendereroutput&) = delete;
    rendereroutput& operator=(const rendereroutput&) = delete;

    // Takes `window` to show `mode` in, as the picture `pic`, placed as `how` says; false
    // when SDL cannot (SDL_GetError says why).
    bool open(SDL_Window* window, const modeinfo& mode, const picture& pic, scaling how) {
        close();
        mode_ = &mode;
        pic_ = pic;
        how_ = how;
        renderer_ = SDL_CreateRenderer(window, -1, 0);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        return renderer_ != nullptr && maketextures();
    }

    // Shows `mode` from now on, as the picture `pic` (the kit took a mode anew: the same
    // window, a texture at the new size). False when the texture cannot be had.
    bool retarget(const modeinfo& mode, const picture& pic) {
        mode_ = &mode;
        pic_ = pic;
        return renderer_ != nullptr && maketextures();
    }

    // The window's size in real pixels, as the renderer draws it ({0, 0} if unknown).
    outputsize size() const {
        int w = 0;
        int h = 0;
        if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {};
        return {w, h};
    }

    // Gives the window back; before the window goes.
    void close() {
        droptextures();
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        mode_ = nullptr;
    }

    bool isopen() const { return renderer_ != nullptr; }

    // After the device was reset, which takes every texture with it: makes them again.
    // False when that fails.
    bool reset() { return renderer_ == nullptr || mode_ == nullptr || maketextures(); }

    bool upload(const framebuffer& fb, const palette32& palette) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
        expand(fb, palette, pixels, pitch);
        SDL_UnlockTexture(texture_);
        return true;
    }

    // Draws what was uploaded at the window's size in real pixels, the whole window.
    void present() {
        int outw = 0;
        int outh = 0;
        if (SDL_GetRendererOutputSize(renderer_, &outw, &outh) != 0) return;
        const placement p = placeon(*mode_, pic_, how_, outw, outh);
        SDL_Texture* from = source(p);
        SDL_SetTextureScaleMode(from, p.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);  // the letterbox, every frame
        if (p.w > 0 && p.h > 0) {
            const SDL_Rect to{p.x, p.y, p.w, p.h};
            SDL_RenderCopy(renderer_, from, nullptr, &to);
        }
        SDL_RenderPresent(renderer_);
    }

private:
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

    // The texture to draw at `p`: the picture repeated by the whole factors first when a
    // filtered pass follows, so that only the remaining fraction is filtered and the
    // pixels stay sharp; the picture itself where the renderer has no render targets.
    SDL_Texture* source(const placement& p) {
        if (!p.smooth || (p.factorx == 1 && p.factory == 1) ||
            SDL_RenderTargetSupported(renderer_) != SDL_TRUE)
            return texture_;
        SDL_Texture* big = magnified(p.factorx * mode_->width, p.factory * mode_->height);
        if (big == nullptr || SDL_SetRenderTarget(renderer_, big) != 0) return texture_;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        return big;
    }

    const modeinfo* mode_ = nullptr;
    picture pic_;
    scaling how_ = scaling::fit;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* magnified_ = nullptr;
    int magnifiedw_ = 0;
    int magnifiedh_ = 0;
};

// The display interface on SDL: the window, its events as keystrokes, and the waits.
class sdlscreen final : public display {
public:
    sdlscreen(bool window, int monitor, scaling how)
        : window_(window), monitor_(monitor), how_(how) {}
    ~sdlscreen() override {
        const answerwatch watch;
        closewindow();
        video_.stop();
    }
    sdlscreen(const sdlscreen&) = delete;
    sdlscreen& operator=(const sdlscreen&) = delete;

    sdlvideo& video() { return video_; }

    bool available() override { return video_.start(); }

    // Opens the window (for `mode`, at its own size) when it is not open yet, and
    // answers its size in real pixels.
    outputsize measure(const modeinfo& mode) override {
        const answerwatch watch;  // the window, its size
        if (win_ == nullptr) {
            mode_ = &mode;
            pic_ = picture{mode.width, mode.height, 1, false, false};
            if (!startwindow()) return {};
        }
        return output_.size();
    }

    // A window that is open already (measured, or showing a mode the kit now takes
    // anew) stays; only its texture changes.
    int16_t open(const modeinfo& mode, const framebuffer& fb) override {
        if (!video_.start()) return errnotdetected;
        const answerwatch watch;  // the window, the first picture
        mode_ = &mode;
        fb_ = fb;
        pic_ = kitpicture();
        if (win_ != nullptr) {
            // Graphics is on: a failure is the kit's to answer (it gives the old picture
            // back), with nothing on the console.
            if (!output_.retarget(mode, pic_)) return errnotdetected;
            palette_ = opaquepalette(mode);
            rule_.restart();
            return 0;
        }
        if (!startwindow()) return errnotdetected;
        show();  // black straight away; the card follows at the first look at the keyboard
        pump();
        return 0;
    }

    uint16_t peekkey() override {
        const answerwatch watch;
        resized_ = false;
        pump();
        show();
        if (keys_.empty() && !resized_) {
            waitforinput();
            show();
        }
        return keys_.empty() ? 0 : keys_.front();
    }

    uint16_t takekey() override {
        for (;;) {
            const answerwatch watch;  // one wait at a time: the key may take its time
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
        const answerwatch watch;
        closewindow();
        video_.stop();
        return true;
    }

private:
    // Opens the window on the chosen monitor for mode_ and pic_; false (having said why
    // on the console where SDL failed) when it cannot.
    bool startwindow() {
        if (!video_.start()) return false;
        const int displays = SDL_GetNumVideoDisplays();
        const int index = monitor_ > 0 ? monitor_ - 1 : 0;
        if (displays < 1 || index >= displays) return false;
        if (!openwindow(index)) {
            writeall(STDERR_FILENO,
                     std::string("testcard: cannot open the screen: ") + SDL_GetError() + "\n");
            closewindow();
            return false;
        }
        keys_.clear();
        closed_ = false;
        rule_.restart();
        failing_ = failingwaits{};
        return true;
    }

    bool openwindow(int index) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(index, &bounds) != 0) return false;
        const int where = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(static_cast<unsigned>(index)));
        uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
        windowshape size{bounds.w, bounds.h};
        if (window_) {
            flags |= SDL_WINDOW_RESIZABLE;
            SDL_Rect usable = bounds;
            SDL_GetDisplayUsableBounds(index, &usable);
            // A window for a picture of its own size takes that picture's shape.
            modeinfo shape = *mode_;
            if (pic_.sized) {
                shape.width = static_cast<int16_t>(pic_.width);
                shape.height = static_cast<int16_t>(pic_.height);
                shape.xasp = shape.yasp = 10000;
            }
            size = windowsize(shape, usable.w * 9 / 10, usable.h * 9 / 10);
        } else {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
        const std::string title = std::string("testcard ") + mode_->name;
        win_ = SDL_CreateWindow(title.c_str(), where, where, size.w, size.h, flags);
        if (win_ == nullptr || !output_.open(win_, *mode_, pic_, how_)) return false;
        palette_ = opaquepalette(*mode_);
        if (window_) keepcardsound();
        if (!window_) SDL_ShowCursor(SDL_DISABLE);
        SDL_StopTextInput();  // key presses are all that is wanted, not composed text
        return true;
    }

    // A window is not made smaller than the smallest size the card is sound at, in real
    // pixels (SDL's minimum is in its own units, points where they differ).
    void keepcardsound() {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(win_, &w, &h);
        const outputsize real = output_.size();
        if (w <= 0 || h <= 0 || real.width <= 0 || real.height <= 0) return;
        const auto least = [](int32_t pixels, int units, int32_t of) {
            return static_cast<int>((int64_t{pixels} * units + of - 1) / of);
        };
        SDL_SetWindowMinimumSize(win_, least(smallestwidth, w, real.width),
                                 least(smallestheight, h, real.height));
    }

    void closewindow() {
        output_.close();
        if (win_ != nullptr) SDL_DestroyWindow(win_);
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
                // A Wayland compositor that went away reads as a request to quit too.
                if (waylandlost(waylanddisplay(win_))) lose("the compositor went away");
                closing();
                break;
            case SDL_WINDOWEVENT: handlewindow(e.window.event); break;
            case SDL_RENDER_TARGETS_RESET: rule_.windowasks(); break;
            case SDL_RENDER_DEVICE_RESET:
                if (!output_.reset()) lose(std::string("the renderer was reset: ") + SDL_GetError());
                rule_.picturelost();
                break;
            default: break;
        }
    }

    void handlewindow(uint8_t event) {
        switch (event) {
            case SDL_WINDOWEVENT_CLOSE: closing(); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                // A card at the output's own size is drawn anew for the new size: the
                // wait ends, so that the clock sees the change (kit's graphresized).
                if (pic_.native) resized_ = true;
                rule_.windowasks();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED: rule_.windowasks(); break;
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
        if (!video_.up()) return;
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) handle(e);
    }

    // Waits until a keystroke arrives or the second changes, within the wait's deadline;
    // checks for a signal after every wait, and for a stop before each.
    void waitforinput() {
        if (!video_.up()) return;
        const waitdeadline wait(steadyms(), intosecond());
        for (;;) {
            if (stoprequested()) stopforshell();
            const int64_t now = steadyms();
            if (wait.left(now) <= 0) return;
            SDL_Event e;
            const bool got = video_.onconsole() ? poll(e, wait, now) : waitevent(e, wait, now);
            if (const int s = pendingsignal(); s != 0) endbysignal(s);
            if (!got) continue;
            handle(e);
            pump();
            if (!keys_.empty() || resized_) return;
            show();  // an exposed or resized window is drawn again at once
        }
    }

    // A stopped program cannot draw its picture, and a full screen left up would cover
    // the desktop with a frozen card while the user is at the shell: the window goes
    // before the stop and comes back, drawn whole, after it. On the bare console there
    // is nothing to show instead; the stop gives its keyboard back all the same.
    void stopforshell() {
        const bool hide = win_ != nullptr && !video_.onconsole();
        if (hide) hidewindow();
        stopnow();
        // A job killed while stopped (kill %1 sends SIGTERM, then SIGCONT) just ends.
        if (const int s = pendingsignal(); s != 0) endbysignal(s);
        if (hide) showwindow();
        rule_.windowasks();
    }

    // A window is minimised, as any other; a full screen is taken down (unmapped), which
    // needs no window manager. Either request has reached the server when this returns.
    void hidewindow() {
        if (window_)
            SDL_MinimizeWindow(win_);
        else
            SDL_HideWindow(win_);
        SDL_PumpEvents();
    }

    // SDL restores only a window it knows to be minimised, and the window manager said so
    // after the stop began: its events are read first.
    void showwindow() {
        SDL_PumpEvents();
        if (window_)
            SDL_RestoreWindow(win_);
        else
            SDL_ShowWindow(win_);
        SDL_RaiseWindow(win_);
        SDL_PumpEvents();
    }

    // SDL cannot sleep on the console's input devices and would poll them every
    // millisecond; this polls at the wait's own pace.
    static bool poll(SDL_Event& e, const waitdeadline& wait, int64_t now) {
        if (SDL_PollEvent(&e) != 0) return true;
        SDL_Delay(ticks(wait.pollpause(now)));
        return false;
    }

    // SDL_WaitEventTimeout answers 0 for an error as for a timeout: one that comes back
    // early with an error set has failed.
    bool waitevent(SDL_Event& e, const waitdeadline& wait, int64_t now) {
        SDL_ClearError();
        const bool got = SDL_WaitEventTimeout(&e, static_cast<int>(wait.left(now))) != 0;
        const int64_t back = steadyms();
        const char* error = SDL_GetError();
        const waitend how = wait.ended(got, error != nullptr && *error != '\0', back);
        if (failing_.note(how, back)) lose(std::string("waiting for its events fails: ") + error);
        if (const int64_t pause = wait.pause(how, back); pause > 0) SDL_Delay(ticks(pause));
        return got;
    }

    // Uploads and presents the picture as the rule says.
    void show() {
        if (!output_.isopen() || mode_ == nullptr) return;
        const uint32_t changes = kitchanges();
        const presentrule::step step = rule_.next(changes);
        if (step == presentrule::step::none) return;
        if (step == presentrule::step::upload) {
            if (!output_.upload(fb_, palette_)) return;
            rule_.uploaded(changes);
        }
        output_.present();
        rule_.presented();
    }

    const bool window_;
    const int monitor_;
    const scaling how_;
    sdlvideo video_;

    const modeinfo* mode_ = nullptr;
    picture pic_;
    framebuffer fb_;
    palette32 palette_{};
    SDL_Window* win_ = nullptr;
    rendereroutput output_;

    presentrule rule_;
    failingwaits failing_;
    std::deque<uint16_t> keys_;
    bool closed_ = false;
    bool resized_ = false;  // a native picture's window changed size since peekkey began
};

}  // namespace

earlyexit makescreen(bool window, int monitor, scaling how, std::unique_ptr<display>& layer,
                     std::string& message) {
    auto screen = std::make_unique<sdlscreen>(window, monitor, how);
    if (screen->video().start()) {
        const int displays = SDL_GetNumVideoDisplays();
        if (monitor > 0 && monitor > displays) {
            message = "testcard: there is no monitor " + std::to_string(monitor) + "; this screen has " +
                      std::to_string(displays) + " (see 'testcard --help')\n";
            return exitwith(2);
        }
        if (screen->video().onconsole()) {
            if (!keyboardreadable("/dev/input")) {
                message =
                    "testcard: cannot read the keyboard: no keyboard under /dev/input can be "
                    "opened (this user needs access to the input devices)\n";
                return exitwith(1);
            }
            // Until graphics starts the console keyboard belongs to the console (the
            // menus read it).
            screen->video().stop();
        }
    }
    layer = std::move(screen);
    return {};
}

}  // namespace platform
