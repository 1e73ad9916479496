// The canvas layer.
//
// The page tells the layer the viewport's size in real device pixels (its CSS size times
// devicePixelRatio, or the browser's own count), once that size has settled: while it
// changes (a window dragged, a phone turning, full screen coming on) the page keeps the
// picture on screen at its own pixels, centred, and tells of the new size only when it
// has held still for a moment (index.html). That settled size is what measure() answers,
// so a card at the output's own size is drawn anew by the kit, through the clock, when
// it changes, as in a resized desktop window.
//
// The kit's framebuffer goes on the viewport where placement.h puts it, as on the
// desktop's screen. Where that needs no filter (a card at the viewport's size, whole
// factors, a picture that fits exactly) the canvas is the viewport, pixel for pixel: the
// framebuffer is expanded through the mode's palette, each pixel one whole block, into a
// 32-bit RGBA copy of the canvas kept here, black around. Where the placement filters
// (a classic mode fitted, a picture of a size of its own that is not the viewport's) the
// copy is the framebuffer magnified by the whole factors only, and the page puts the
// canvas on the placement's rectangle for the browser to filter the rest of the way.
// After the first picture only the areas that the kit's drawing changed (damage.h) are
// expanded, and their enclosing rectangle put: once a second, the clock's fields.
//
// Waiting: with no keystroke waiting, bioskey(1) gives the browser its event loop until
// the page has an event or the second of the time of day changes, so the clock loop that
// polls it as fast as it can stays idle, and a hidden page runs nothing at all.
#include "platform/display_canvas.h"

#include <emscripten.h>

#include <array>
#include <ctime>
#include <vector>

#include "platform/compose.h"
#include "platform/keyboard_page.h"
#include "platform/scaler.h"
#include "platform/waitdeadline.h"

namespace platform {
namespace {

constexpr uint32_t black = 0xFF000000U;  // RGBA bytes in memory order: alpha is the top byte

// The viewport in device pixels, as last settled.
EM_JS(void, pageviewport, (int32_t* w, int32_t* h), {
    const v = Module.page.viewport();
    HEAP32[w >> 2] = v[0];
    HEAP32[h >> 2] = v[1];
});

EM_JS(int, pagehidden, (), { return document.hidden ? 1 : 0; });

// Shows the canvas (on), named after the mode, or the page's text (off).
EM_JS(void, pagegraphics, (int on, const char* mode), {
    Module.page.graphics(on !== 0, on ? UTF8ToString(mode) : "");
});

// Puts the rectangle (x, y, rw, rh) of the w x h RGBA picture at `pixels` on the canvas.
// `fresh`: the picture is laid out anew, and this is all of it. `filtered`: the picture
// goes on the viewport's rectangle (px, py, pw, ph), in device pixels, filtered; else the
// picture is the viewport. `ms` is the time taken to make the pixels.
EM_JS(void, pageput,
      (const uint32_t* pixels, int32_t w, int32_t h, int32_t x, int32_t y, int32_t rw,
       int32_t rh, int fresh, int filtered, int32_t px, int32_t py, int32_t pw, int32_t ph,
       double ms),
      {
          Module.page.put(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4), w, h, x, y,
                          rw, rh, fresh !== 0, filtered !== 0 ? [px, py, pw, ph] : null, ms);
      });

// Milliseconds from now until just past the next change of the time of day's second.
int32_t untilnextsecond() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<int32_t>(tonextsecond(t.tv_nsec));
}

class canvas final : public display {
public:
    explicit canvas(scaling how) : how_(how) {}

    bool available() override { return true; }

    outputsize measure(const modeinfo& /*mode*/) override {
        outputsize v;
        pageviewport(&v.width, &v.height);
        return v;
    }

    int16_t open(const modeinfo& mode, const framebuffer& fb) override {
        mode_ = &mode;
        fb_ = fb;
        pic_ = kitpicture();
        // ARGB numbers to RGBA bytes in memory: red and blue change places.
        const palette32 argb = opaquepalette(mode);
        for (size_t i = 0; i < colours_.size(); ++i) {
            const uint32_t c = argb[i];
            colours_[i] = (c & 0xFF00FF00U) | (c & 0xFFU) << 16 | (c >> 16 & 0xFFU);
        }
        vieww_ = viewh_ = 0;  // the first look lays the picture out and paints it whole
        lookedchanges_ = kitchanges() - 1;  // the first look finds a new picture
        pagegraphics(1, mode.name);
        return 0;
    }

    uint16_t peekkey() override {
        pagekeys& keys = pagekeyboard();
        keys.pump();
        show();
        // A program that drew since its last look is still at work (the clock draws its
        // fields right after the look that finds no key): it gets its answer at once, so
        // that what it draws next joins the same frame. Only a program that looks again
        // at an unchanged picture waits.
        const uint32_t changes = kitchanges();
        const bool drawing = changes != lookedchanges_;
        lookedchanges_ = changes;
        if (keys.empty() && !drawing) {
            pagewait(untilnextsecond());
            keys.pump();
            show();
        }
        return keys.empty() ? 0 : keys.front();
    }

    uint16_t takekey() override {
        pagekeys& keys = pagekeyboard();
        for (;;) {
            keys.pump();
            show();
            if (!keys.empty()) return keys.take();
            pagewait(-1);
        }
    }

    bool close(std::string& /*failure*/) override {
        pagegraphics(0, nullptr);
        mode_ = nullptr;
        picture_ = std::vector<uint32_t>();
        return true;
    }

private:
    // Shows what the kit's drawing changed, or all of it for a new picture or viewport;
    // nothing while hidden (the changes wait).
    void show() {
        if (mode_ == nullptr || pagehidden() != 0) return;
        int32_t w = 0;
        int32_t h = 0;
        pageviewport(&w, &h);
        const bool fresh = picture_.empty() || w != vieww_ || h != viewh_;
        if (!fresh && !kitchanged()) return;
        const double start = emscripten_get_now();
        const changes c = kittakechanges();
        area r;
        if (fresh) {
            layout(w, h);
            r = paint(area{0, 0, fb_.width, fb_.height});
        } else {
            for (const area& a : c) r = joined(r, paint(a));
            if (r.empty()) return;  // a change off the viewport
        }
        pageput(picture_.data(), picturew_, pictureh_, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0,
                fresh ? 1 : 0, place_.smooth ? 1 : 0, place_.x, place_.y, place_.w, place_.h,
                emscripten_get_now() - start);
    }

    // The picture for a viewport of w x h device pixels, all black.
    void layout(int32_t w, int32_t h) {
        vieww_ = w;
        viewh_ = h;
        place_ = placeon(*mode_, pic_, how_, w, h);
        if (place_.smooth) {
            picturew_ = fb_.width * place_.factorx;
            pictureh_ = fb_.height * place_.factory;
        } else {
            picturew_ = w;
            pictureh_ = h;
        }
        picture_.assign(static_cast<size_t>(picturew_) * static_cast<size_t>(pictureh_), black);
        // Each framebuffer pixel one whole block: where the browser filters, the picture
        // is the blocks alone; else the viewport, the blocks where the placement puts them.
        const int32_t x = place_.smooth ? 0 : place_.x;
        const int32_t y = place_.smooth ? 0 : place_.y;
        blocks_.setup(placement{x, y, fb_.width * place_.factorx, fb_.height * place_.factory,
                                place_.factorx, place_.factory, false},
                      fb_.width, fb_.height, picturew_, pictureh_);
    }

    // Paints the blocks of the framebuffer's `part` into the picture; returns the area of
    // the picture painted (empty: none).
    area paint(const area& part) {
        const area o = blocks_.outputof(part);
        const auto pitch = static_cast<ptrdiff_t>(picturew_) * static_cast<ptrdiff_t>(sizeof black);
        blocks_.compose(fb_, colours_, black, o, picture_.data(), pitch);
        return o;
    }

    const scaling how_;
    const modeinfo* mode_ = nullptr;
    picture pic_;
    framebuffer fb_;
    palette32 colours_{};
    int32_t vieww_ = 0;
    int32_t viewh_ = 0;
    placement place_;
    int32_t picturew_ = 0;
    int32_t pictureh_ = 0;
    std::vector<uint32_t> picture_;  // what the canvas shows, RGBA
    scaler blocks_;                  // the framebuffer's pixels to the picture's
    uint32_t lookedchanges_ = 0;
};

}  // namespace

std::unique_ptr<display> makecanvas(scaling how) { return std::make_unique<canvas>(how); }

}  // namespace platform
