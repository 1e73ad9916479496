// The screen layer on SDL2: only the calls to SDL live here, through the table that
// sdlapi.h opens at run time.
//
// The kit draws into its own 8-bit framebuffer. Whenever the keyboard is looked at, the
// picture is sent to the display as presentrule.h says, through one of two outputs,
// chosen for each window before its first picture:
// - the window's surface (surfaceoutput): the layer composes the output pixels itself
//   (scaler.h: palette, whole factors, the filtered fit) and sends only the rectangles
//   that the kit's changes reach. On X11 each rectangle is one shared-memory image
//   update of just those pixels. On Wayland and the bare console SDL has no surface of
//   its own and emulates one with its renderer: the rectangles' enclosing box goes to a
//   texture and the whole window is drawn again from it, by the GPU.
// - SDL's renderer (rendereroutput), where a surface cannot show real device pixels: a
//   window whose size in pixels differs from its size in points (HiDPI scaling on
//   Wayland), a display that is not 32-bit, or no surface to be had. The changed areas
//   are uploaded into one streaming texture at the mode's size and the whole window is
//   rendered from it. SDL's renderer has no usable palette texture, and its logical
//   size and integer scaling apply one factor to both axes, which cannot keep non-square
//   pixels, so the destination is computed here from the output size in real pixels.
// Either way the placement (placement.h) comes from placed(), the one place that
// decides where the picture goes on an output of a given size: the kit's picture
// (picture.h) placed as the display options say, through placeon().
//
// Waiting: with no keystroke waiting, bioskey(1) sleeps in SDL_WaitEventTimeout until an
// event comes or the second of the time of day changes, within the deadline that
// waitdeadline.h sets, so the clock loop that polls it as fast as it can stays idle and
// still sees each new second at once. A signal ends the wait with an event of its own
// (signals.h's onsignalnoted), so the wait need not wake early to look for one.
//
// The console keyboard's guard (consoleguard.h) and the watch for a display that went
// away (displaywatch.h) know nothing of SDL; this layer tells them when its video runs.
// Every stretch of calls that can wait for the display server runs inside an
// answerwatch (watchdog.h), so a server that stops answering ends the run.
//
// A card at the output's own size (--native) is drawn anew when the output changes size:
// a size change ends the wait, the kit's graphresized() sees it through measure() and the
// kit takes the mode anew (setgraphmode), which hands this layer a new framebuffer on the
// same window. Until then the old picture is composed unscaled and centred on the new
// size, never stretched.
//
// Stopping (Ctrl+Z): while graphics is on the signal handler only records the stop; the
// wait loop hides the window, lets the process stop, and shows the window again once it
// is continued, the whole picture sent again (signals.h).
#include "platform/display_sdl.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>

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
#include "platform/scaler.h"
#include "platform/sdlapi.h"
#include "platform/signals.h"
#include "platform/waitdeadline.h"
#include "platform/watchdog.h"
#include "platform/windowsize.h"

namespace platform {
namespace {

constexpr uint16_t closekey = keycode::esc;  // closing the window reads as ESC
constexpr size_t buffersize = 15;            // the keystrokes a PC keyboard buffer holds

// SDL's functions, once its video has started.
const sdlfunctions* sdl = nullptr;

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

// A wait's length as SDL_Delay takes it (always 1 ms to a second here).
uint32_t ticks(int64_t ms) { return static_cast<uint32_t>(ms); }

// The wl_display of `window` when it is on Wayland, else nullptr.
void* waylanddisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || sdl->GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_WAYLAND)
        return nullptr;
    return info.info.wl.display;
}

// Ends the wait for events at once: a signal came (the signal handlers' own thread calls
// this; SDL's event queue takes events from any thread).
void wakewait() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    sdl->PushEvent(&e);
}

// SDL's video, started only where it shows something and reads a keyboard.
class sdlvideo {
public:
    // Starts it, again after stop(); a failure is final. Without SDL's library there is
    // no video.
    bool start() {
        if (up_) return true;
        if (failed_) return false;
        const answerwatch watch;  // the connection and its first round trips
        if (sdl == nullptr) sdl = opensdl();
        if (sdl == nullptr) {
            failed_ = true;
            return false;
        }
        sethints();
        guardconsole();
        toleratex11();
        if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) {
            failed_ = true;
            return false;
        }
        const char* found = sdl->GetCurrentVideoDriver();
        const std::string driver = found != nullptr ? found : "";
        if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
            sdl->Quit();
            failed_ = true;
            return false;
        }
        up_ = true;
        onconsole_ = ::strcasecmp(driver.c_str(), "KMSDRM") == 0;
        // SDL leaves the console keyboard on when asked to (for debugging).
        if (onconsole_ && std::getenv("SDL_INPUT_LINUX_KEEP_KBD") == nullptr) consolemuted(true);
        if (driver == "x11") {
            // X11's own window surface: shared-memory images of just the rectangles sent.
            // Left to itself SDL would emulate the surface with its renderer, which draws
            // the whole window for every update.
            sdl->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            watchx11();
        }
        signalswake_ = onsignalnoted(wakewait);
        return true;
    }

    // Shuts SDL down, which gives the console keyboard back; typed-ahead input that
    // reached the console all the same is dropped, so it never reaches the shell.
    void stop() {
        if (!up_) return;
        const answerwatch watch;
        onsignalnoted(nullptr);
        signalswake_ = false;
        unwatchx11();
        sdl->Quit();
        up_ = false;
        consolemuted(false);
        if (onconsole_) dropconsoleinput();
    }

    bool up() const { return up_; }
    bool onconsole() const { return onconsole_; }
    // Whether a signal ends a wait for events at once.
    bool signalswake() const { return signalswake_; }

private:
    static void sethints() {
        // Before SDL_Init: the project's handlers own SIGINT and SIGTERM.
        sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        sdl->SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        sdl->SetHint(SDL_HINT_APP_NAME, "testcard");
        // Only drivers that show something and read a keyboard: SDL would otherwise fall
        // back to its off-screen driver where there is no screen, and the run would never
        // end. Wayland is tried only where a compositor can be (the client library
        // complains on the console when there is no runtime directory). SDL_VIDEODRIVER
        // in the environment still chooses, but never a driver without a screen.
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        sdl->SetHint(SDL_HINT_VIDEODRIVER, runtime != nullptr && *runtime != '\0'
                                               ? "x11,wayland,KMSDRM"
                                               : "x11,KMSDRM");
    }

    bool up_ = false;
    bool failed_ = false;
    bool onconsole_ = false;
    bool signalswake_ = false;
};

// Where a window's picture goes. One is chosen for each window before its first picture,
// since SDL 2.26 cannot take a window's surface away again once it has one.
class output {
public:
    virtual ~output() = default;

    // Takes `window` to show `mode` in; false when it cannot (SDL_GetError says why), and
    // another output may be tried on the same window.
    virtual bool open(SDL_Window* window, const modeinfo& mode) = 0;
    // Shows `mode` from now on, from the framebuffer `fb` (the kit took a mode anew: the
    // same window, a new framebuffer). The next update composes the whole output. False
    // when the output cannot take it; then it still shows what it showed.
    virtual bool retarget(const modeinfo& mode, const framebuffer& fb) = 0;
    // Gives the window back; before the window goes.
    virtual void close() = 0;
    // After the device was reset, which takes every texture with it: makes them again.
    // False when that fails.
    virtual bool reset() = 0;

    // The output's size in real pixels now; false when there is no output to be had.
    virtual bool size(int& w, int& h) = 0;
    // Takes the picture in `fb` shown at `p`: the whole of it (`changed` nullptr), or
    // the areas that changed since the last call.
    virtual bool update(const framebuffer& fb, const placement& p, const changes* changed) = 0;
    // Sends what the last update changed, or the whole output, to the display.
    virtual bool present(const placement& p, bool whole) = 0;
};

// The pixel of colour 0xRRGGBB in `format`, which has 32 bits a pixel.
uint32_t mapped(const SDL_PixelFormat* format, uint32_t rgb) {
    return sdl->MapRGB(format, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                       static_cast<uint8_t>(rgb));
}

// Whether the compositor can write `format`: 32 bits a pixel, each colour a whole byte.
bool composable(const SDL_PixelFormat* format) {
    const auto bytewide = [](uint32_t mask) {
        return mask == 0xFFU || mask == 0xFF00U || mask == 0xFF0000U || mask == 0xFF000000U;
    };
    return format != nullptr && format->BytesPerPixel == 4 && bytewide(format->Rmask) &&
           bytewide(format->Gmask) && bytewide(format->Bmask);
}

// The window's own surface, composed here a rectangle at a time.
class surfaceoutput final : public output {
public:
    bool open(SDL_Window* window, const modeinfo& mode) override {
        window_ = window;
        mode_ = &mode;
        surface_ = sdl->GetWindowSurface(window);
        if (surface_ == nullptr || !composable(surface_->format)) return false;
        mapcolours();
        return true;
    }

    bool retarget(const modeinfo& mode, const framebuffer& /*fb*/) override {
        if (surface_ == nullptr) return false;
        mode_ = &mode;
        mapcolours();
        composer_ = scaler{};  // composed whole at the next update
        return true;
    }

    void close() override {
        // The surface goes with the window.
        window_ = nullptr;
        surface_ = nullptr;
        sent_.count = 0;
    }

    bool reset() override { return true; }  // nothing of the device's is kept here

    bool size(int& w, int& h) override {
        // SDL makes the surface again when the window's size changed (and the layer
        // composes it whole, told so by the window's event).
        SDL_Surface* now = sdl->GetWindowSurface(window_);
        if (now == nullptr || !composable(now->format)) return false;
        if (now != surface_ || now->format->format != format_) {
            surface_ = now;
            mapcolours();
            composer_ = scaler{};  // a new surface holds nothing yet
        }
        w = surface_->w;
        h = surface_->h;
        return true;
    }

    bool update(const framebuffer& fb, const placement& p, const changes* changed) override {
        const area all{0, 0, surface_->w, surface_->h};
        if (!composer_.matches(p, fb.width, fb.height, all.x1, all.y1)) {
            composer_.setup(p, fb.width, fb.height, all.x1, all.y1);
            changed = nullptr;
        }
        sent_.count = 0;
        wholesent_ = changed == nullptr;
        if (wholesent_) {
            composer_.compose(fb, palette_, black_, all, surface_->pixels, surface_->pitch);
            return true;
        }
        for (const area& a : *changed) {
            const area out = composer_.outputof(a);
            if (out.empty()) continue;
            composer_.compose(fb, palette_, black_, out, surface_->pixels, surface_->pitch);
            sent_.areas[sent_.count++] = out;
        }
        return true;
    }

    bool present(const placement& /*p*/, bool whole) override {
        if (whole || wholesent_) return sdl->UpdateWindowSurface(window_) == 0;
        if (sent_.count == 0) return true;
        SDL_Rect rects[changes::most];
        for (size_t i = 0; i < sent_.count; ++i) {
            const area& a = sent_.areas[i];
            rects[i] = SDL_Rect{a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0};
        }
        return sdl->UpdateWindowSurfaceRects(window_, rects, static_cast<int>(sent_.count)) == 0;
    }

private:
    void mapcolours() {
        format_ = surface_->format->format;
        const palette32 colours = opaquepalette(*mode_);  // mapped() takes the RGB alone
        for (size_t i = 0; i < palette_.size(); ++i)
            palette_[i] = mapped(surface_->format, colours[i]);
        black_ = mapped(surface_->format, 0);
    }

    SDL_Window* window_ = nullptr;
    const modeinfo* mode_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    uint32_t format_ = 0;
    palette32 palette_{};
    uint32_t black_ = 0;
    scaler composer_;
    changes sent_;  // the output areas the last update composed
    bool wholesent_ = false;
};

// The picture in a window through SDL's renderer: one streaming 32-bit texture at the
// mode's size, drawn where the placement puts it, the letterbox black.
class rendereroutput final : public output {
public:
    rendereroutput() = default;
    ~rendereroutput() override { close(); }
    rendereroutput(const rendereroutput&) = delete;
    rendereroutput& operator=(const rendereroutput&) = delete;

    bool open(SDL_Window* window, const modeinfo& mode) override {
        close();
        palette_ = opaquepalette(mode);
        renderer_ = sdl->CreateRenderer(window, -1, 0);
        if (renderer_ == nullptr) renderer_ = sdl->CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        return renderer_ != nullptr;
    }

    bool retarget(const modeinfo& mode, const framebuffer& fb) override {
        if (renderer_ == nullptr || !maketexture(fb.width, fb.height)) return false;
        palette_ = opaquepalette(mode);
        return true;
    }

    void close() override {
        droptextures();
        if (renderer_ != nullptr) sdl->DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }

    bool reset() override {
        droptextures();
        return true;  // made again, at the framebuffer's size, by the next update
    }

    bool size(int& w, int& h) override { return sdl->GetRendererOutputSize(renderer_, &w, &h) == 0; }

    bool update(const framebuffer& fb, const placement& /*p*/, const changes* changed) override {
        if (texture_ == nullptr || texturew_ != fb.width || textureh_ != fb.height) {
            if (!maketexture(fb.width, fb.height)) return false;
            changed = nullptr;
        }
        if (changed == nullptr) return upload(fb, area{0, 0, fb.width, fb.height});
        for (const area& a : *changed)
            if (!upload(fb, a)) return false;
        return true;
    }

    // Draws what was uploaded at the output's size in real pixels, the whole window.
    bool present(const placement& p, bool /*whole*/) override {
        if (texture_ == nullptr) return false;
        SDL_Texture* from = source(p);
        sdl->SetTextureScaleMode(from, p.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        sdl->SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        sdl->RenderClear(renderer_);  // the letterbox, every frame
        if (p.w > 0 && p.h > 0) {
            const SDL_Rect to{p.x, p.y, p.w, p.h};
            sdl->RenderCopy(renderer_, from, nullptr, &to);
        }
        sdl->RenderPresent(renderer_);
        return true;
    }

private:
    bool upload(const framebuffer& fb, const area& part) {
        const area a = common(part, area{0, 0, fb.width, fb.height});
        if (a.empty()) return true;
        const SDL_Rect rect{a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0};
        void* pixels = nullptr;
        int pitch = 0;
        if (sdl->LockTexture(texture_, &rect, &pixels, &pitch) != 0) return false;
        expand(fb, palette_, a, pixels, pitch);
        sdl->UnlockTexture(texture_);
        return true;
    }

    bool maketexture(int w, int h) {
        droptextures();
        texture_ = sdl->CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, w, h);
        texturew_ = texture_ != nullptr ? w : 0;
        textureh_ = texture_ != nullptr ? h : 0;
        return texture_ != nullptr;
    }

    void droptextures() {
        if (magnified_ != nullptr) sdl->DestroyTexture(magnified_);
        if (texture_ != nullptr) sdl->DestroyTexture(texture_);
        magnified_ = nullptr;
        texture_ = nullptr;
        texturew_ = textureh_ = 0;
        magnifiedw_ = magnifiedh_ = 0;
    }

    // The whole-factor magnification as a render target, kept while its size holds.
    SDL_Texture* magnified(int w, int h) {
        if (magnified_ != nullptr && magnifiedw_ == w && magnifiedh_ == h) return magnified_;
        if (magnified_ != nullptr) sdl->DestroyTexture(magnified_);
        magnified_ = sdl->CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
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
            sdl->RenderTargetSupported(renderer_) != SDL_TRUE)
            return texture_;
        SDL_Texture* big = magnified(p.factorx * texturew_, p.factory * textureh_);
        if (big == nullptr || sdl->SetRenderTarget(renderer_, big) != 0) return texture_;
        sdl->SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        sdl->RenderCopy(renderer_, texture_, nullptr, nullptr);
        sdl->SetRenderTarget(renderer_, nullptr);
        return big;
    }

    palette32 palette_{};
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texturew_ = 0;
    int textureh_ = 0;
    SDL_Texture* magnified_ = nullptr;
    int magnifiedw_ = 0;
    int magnifiedh_ = 0;
};

// Whether `window` can show real device pixels through a surface: its size in pixels is
// its size in points (on Wayland with HiDPI scaling it is not, and SDL's emulated
// surface would be sized in points and stretched), and its pixels are 32-bit.
bool surfacefits(SDL_Window* window) {
    int w = 0;
    int h = 0;
    int pw = 0;
    int ph = 0;
    sdl->GetWindowSize(window, &w, &h);
    sdl->GetWindowSizeInPixels(window, &pw, &ph);
    const uint32_t format = sdl->GetWindowPixelFormat(window);
    return w == pw && h == ph && format != SDL_PIXELFORMAT_UNKNOWN &&
           SDL_BYTESPERPIXEL(format) == 4;
}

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
    // answers the size of its output in real pixels: the surface's, which is the
    // window's in pixels (a surface is used only where those are the same), or the
    // renderer's.
    outputsize measure(const modeinfo& mode) override {
        const answerwatch watch;  // the window, its size
        if (win_ == nullptr) {
            mode_ = &mode;
            pic_ = picture{mode.width, mode.height, 1, false, false};
            if (!startwindow()) return {};
        }
        return outputnow();
    }

    // A window that is open already (measured, or showing a mode the kit now takes
    // anew) stays; only what its output shows changes, composed whole at the next look.
    int16_t open(const modeinfo& mode, const framebuffer& fb) override {
        if (!video_.start()) return errnotdetected;
        const answerwatch watch;  // the window
        mode_ = &mode;
        fb_ = fb;
        pic_ = kitpicture();
        if (win_ != nullptr) {
            // Graphics is on: a failure is the kit's to answer (it gives the old picture
            // back), with nothing on the console.
            if (output_ == nullptr || !output_->retarget(mode, fb)) return errnotdetected;
            rule_.restart();
            return 0;
        }
        if (!startwindow()) return errnotdetected;
        // Nothing is shown yet: the first picture is the card, at the first looks at the
        // keyboard.
        pump();
        return 0;
    }

    uint16_t peekkey() override {
        const answerwatch watch;
        resized_ = false;
        pump();
        if (show(true)) return keys_.empty() ? 0 : keys_.front();  // still drawing
        if (keys_.empty() && !resized_) {
            waitforinput();
            show(false);
        }
        return keys_.empty() ? 0 : keys_.front();
    }

    uint16_t takekey() override {
        for (;;) {
            const answerwatch watch;  // one wait at a time: the key may take its time
            pump();
            show(false);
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
        const int displays = sdl->GetNumVideoDisplays();
        const int index = monitor_ > 0 ? monitor_ - 1 : 0;
        if (displays < 1 || index >= displays) return false;
        if (!openwindow(index)) {
            writeall(STDERR_FILENO,
                     std::string("testcard: cannot open the screen: ") + sdl->GetError() + "\n");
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
        if (sdl->GetDisplayBounds(index, &bounds) != 0) return false;
        const int where = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(static_cast<unsigned>(index)));
        uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
        windowshape size{bounds.w, bounds.h};
        if (window_) {
            flags |= SDL_WINDOW_RESIZABLE;
            SDL_Rect usable = bounds;
            sdl->GetDisplayUsableBounds(index, &usable);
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
        win_ = sdl->CreateWindow(title.c_str(), where, where, size.w, size.h, flags);
        if (win_ == nullptr || !openoutput()) return false;
        if (window_) keepcardsound();
        if (!window_) sdl->ShowCursor(SDL_DISABLE);
        sdl->StopTextInput();  // key presses are all that is wanted, not composed text
        return true;
    }

    // The window's surface where it shows real device pixels, else the renderer.
    bool openoutput() {
        if (surfacefits(win_)) {
            output_ = std::make_unique<surfaceoutput>();
            if (output_->open(win_, *mode_)) return true;
        }
        output_ = std::make_unique<rendereroutput>();
        return output_->open(win_, *mode_);
    }

    // The output's size in real pixels now ({0, 0} if unknown).
    outputsize outputnow() {
        int w = 0;
        int h = 0;
        if (output_ == nullptr || !output_->size(w, h) || w <= 0 || h <= 0) return {};
        return {w, h};
    }

    // A window is not made smaller than the smallest size the card is sound at, in real
    // pixels (SDL's minimum is in its own units, points where they differ).
    void keepcardsound() {
        int w = 0;
        int h = 0;
        sdl->GetWindowSize(win_, &w, &h);
        const outputsize real = outputnow();
        if (w <= 0 || h <= 0 || real.width <= 0 || real.height <= 0) return;
        const auto least = [](int32_t pixels, int units, int32_t of) {
            return static_cast<int>((int64_t{pixels} * units + of - 1) / of);
        };
        sdl->SetWindowMinimumSize(win_, least(smallestwidth, w, real.width),
                                  least(smallestheight, h, real.height));
    }

    void closewindow() {
        if (output_ != nullptr) output_->close();
        output_.reset();
        if (win_ != nullptr) sdl->DestroyWindow(win_);
        win_ = nullptr;
        mode_ = nullptr;
    }

    // Where the picture goes on an output of w x h real pixels: the kit's picture, placed
    // as the display options say.
    placement placed(int w, int h) const { return placeon(*mode_, pic_, how_, w, h); }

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
                if (output_ != nullptr && !output_->reset())
                    lose(std::string("the renderer was reset: ") + sdl->GetError());
                rule_.picturelost();
                break;
            default: break;
        }
    }

    void handlewindow(uint8_t event) {
        switch (event) {
            case SDL_WINDOWEVENT_CLOSE: closing(); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // A card at the output's own size is drawn anew for the new size: the
                // wait ends, so that the clock sees the change (kit's graphresized).
                // Meanwhile the output is composed whole at its new size.
                if (pic_.native) resized_ = true;
                rule_.picturelost();
                break;
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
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
        while (sdl->PollEvent(&e) != 0) handle(e);
    }

    // Waits until a keystroke arrives or the second changes, within the wait's deadline;
    // checks for a signal after every wait, and for a stop before each.
    void waitforinput() {
        if (!video_.up()) return;
        const waitdeadline wait(steadyms(), intosecond(), video_.signalswake());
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
            show(false);  // an exposed or resized window is drawn again at once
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
        rule_.windowasks();  // the whole output is sent again at the next look
    }

    // A window is minimised, as any other; a full screen is taken down (unmapped), which
    // needs no window manager. Either request has reached the server when this returns.
    void hidewindow() {
        if (window_)
            sdl->MinimizeWindow(win_);
        else
            sdl->HideWindow(win_);
        sdl->PumpEvents();
    }

    // SDL restores only a window it knows to be minimised, and the window manager said so
    // after the stop began: its events are read first.
    void showwindow() {
        sdl->PumpEvents();
        if (window_)
            sdl->RestoreWindow(win_);
        else
            sdl->ShowWindow(win_);
        sdl->RaiseWindow(win_);
        sdl->PumpEvents();
    }

    // SDL cannot sleep on the console's input devices and would poll them every
    // millisecond; this polls at the wait's own pace.
    static bool poll(SDL_Event& e, const waitdeadline& wait, int64_t now) {
        if (sdl->PollEvent(&e) != 0) return true;
        sdl->Delay(ticks(wait.pollpause(now)));
        return false;
    }

    // SDL_WaitEventTimeout answers 0 for an error as for a timeout: one that comes back
    // early with an error set has failed.
    bool waitevent(SDL_Event& e, const waitdeadline& wait, int64_t now) {
        sdl->ClearError();
        const bool got = sdl->WaitEventTimeout(&e, static_cast<int>(wait.left(now))) != 0;
        const int64_t back = steadyms();
        const char* error = sdl->GetError();
        const waitend how = wait.ended(got, error != nullptr && *error != '\0', back);
        if (failing_.note(how, back)) lose(std::string("waiting for its events fails: ") + error);
        if (const int64_t pause = wait.pause(how, back); pause > 0) sdl->Delay(ticks(pause));
        return got;
    }

    // Composes and sends the picture as the rule says. True when it held a change back
    // for the next look (only when `mayhold`).
    bool show(bool mayhold) {
        if (output_ == nullptr || mode_ == nullptr) return false;
        const presentrule::step step = rule_.next(kitchanged(), mayhold);
        switch (step) {
            case presentrule::step::none: return false;
            case presentrule::step::hold: return true;
            default: break;
        }
        int w = 0;
        int h = 0;
        if (!output_->size(w, h)) {
            rule_.failed();
            return false;
        }
        const placement p = placed(w, h);
        // A resend changes nothing, but the output may have lost its picture meanwhile (a
        // new size), and then its update composes it whole again.
        changes c;
        if (step != presentrule::step::resend) c = kittakechanges();
        const bool ok = output_->update(fb_, p, step == presentrule::step::whole ? nullptr : &c) &&
                        output_->present(p, step != presentrule::step::update);
        if (ok)
            rule_.sent();
        else
            rule_.failed();
        return false;
    }

    const bool window_;
    const int monitor_;
    const scaling how_;
    sdlvideo video_;

    const modeinfo* mode_ = nullptr;
    picture pic_;
    framebuffer fb_;
    SDL_Window* win_ = nullptr;
    std::unique_ptr<output> output_;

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
        const int displays = sdl->GetNumVideoDisplays();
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
