// The canvas layer.
//
// The canvas's backing store is the viewport in real device pixels (its CSS size times
// devicePixelRatio), so the browser scales nothing. The mode's 8-bit framebuffer is
// expanded through the mode's palette, each pixel into one whole block of device pixels
// (placeinteger, placement.h), into a 32-bit RGBA copy of the canvas kept here, which is
// put on the canvas with putImageData. After the first picture only the rectangle that
// changed since the picture last shown is expanded and put: once a second, the seconds
// field.
// A mode larger than the viewport is put at its own size, and the page shrinks it to fit.
//
// Waiting: with no keystroke waiting, bioskey(1) gives the browser its event loop until
// the page has an event or the second of the time of day changes, so the clock loop that
// polls it as fast as it can stays idle, and a hidden page runs nothing at all.
#include "platform/display_canvas.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/keyboard_page.h"
#include "platform/placement.h"

namespace platform {
namespace {

constexpr uint32_t opaque = 0xFF000000U;  // RGBA bytes in memory order: alpha is the top byte
constexpr uint32_t black = opaque;

// The viewport in device pixels.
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

// Puts the rectangle (x, y, rw, rh) of the w x h RGBA picture at `pixels` on the canvas,
// which takes the picture's size first; `ms` is the time taken to make the pixels.
EM_JS(void, pageput,
      (const uint32_t* pixels, int32_t w, int32_t h, int32_t x, int32_t y, int32_t rw,
       int32_t rh, double ms),
      { Module.page.put(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4), w, h, x, y, rw, rh, ms); });

// Milliseconds from now until just past the next change of the time of day's second.
int32_t untilnextsecond() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<int32_t>((999'999'999 - t.tv_nsec) / 1'000'000 + 1);
}

// The rows and columns of the framebuffer that changed, both ends included.
struct box {
    int32_t left, top, right, bottom;
};

class canvas final : public display {
public:
    bool available() override { return true; }

    int16_t open(const modeinfo& mode, const framebuffer& fb) override {
        mode_ = &mode;
        fb_ = fb;
        palette_.fill(black);
        for (int16_t i = 0; i < mode.colours && i < 256; ++i) {
            const uint32_t rgb = mode.palette[i];
            palette_[static_cast<size_t>(i)] =
                opaque | (rgb & 0xFFU) << 16 | (rgb & 0xFF00U) | (rgb >> 16 & 0xFFU);
        }
        shown_.clear();
        vieww_ = viewh_ = 0;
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
        shown_ = std::vector<uint8_t>();
        return true;
    }

private:
    // Shows what changed, or all of it when the viewport changed; nothing while hidden.
    void show() {
        if (mode_ == nullptr || pagehidden() != 0) return;
        int32_t w = 0;
        int32_t h = 0;
        pageviewport(&w, &h);
        const double start = emscripten_get_now();
        const uint32_t changes = kitchanges();
        box b{0, 0, fb_.width - 1, fb_.height - 1};
        if (shown_.empty() || w != vieww_ || h != viewh_) {
            layout(w, h);
        } else if (changes == shownchanges_ || !changed(b)) {
            shownchanges_ = changes;
            return;
        }
        shownchanges_ = changes;
        paint(b);
        const int32_t fx = place_.factorx;
        const int32_t fy = place_.factory;
        pageput(picture_.data(), picturew_, pictureh_, place_.x + b.left * fx,
                place_.y + b.top * fy, (b.right - b.left + 1) * fx, (b.bottom - b.top + 1) * fy,
                emscripten_get_now() - start);
    }

    // A picture for a viewport of w x h device pixels, all black.
    void layout(int32_t w, int32_t h) {
        vieww_ = w;
        viewh_ = h;
        place_ = placeinteger(*mode_, w, h);
        picturew_ = w;
        pictureh_ = h;
        if (place_.x < 0 || place_.y < 0) {
            place_ = placement{0, 0, fb_.width, fb_.height, 1, 1, false};
            picturew_ = fb_.width;
            pictureh_ = fb_.height;
        }
        picture_.assign(static_cast<size_t>(picturew_) * static_cast<size_t>(pictureh_), black);
        shown_.assign(fb_.pixels, fb_.pixels + static_cast<size_t>(fb_.width) * static_cast<size_t>(fb_.height));
    }

    // Whether the framebuffer differs from the picture shown; if so, where, into b. The
    // copy of what was shown takes the new pixels.
    bool changed(box& b) {
        const auto width = static_cast<size_t>(fb_.width);
        bool any = false;
        for (int32_t y = 0; y < fb_.height; ++y) {
            const uint8_t* now = fb_.pixels + static_cast<size_t>(y) * width;
            uint8_t* was = shown_.data() + static_cast<size_t>(y) * width;
            if (std::memcmp(now, was, width) == 0) continue;
            int32_t left = 0;
            while (now[left] == was[left]) ++left;
            int32_t right = fb_.width - 1;
            while (now[right] == was[right]) --right;
            std::memcpy(was + left, now + left, static_cast<size_t>(right - left) + 1);
            if (!any) b = box{left, y, right, y};
            any = true;
            b.left = std::min(b.left, left);
            b.right = std::max(b.right, right);
            b.bottom = y;
        }
        return any;
    }

    // Expands the framebuffer's pixels in b into the picture, each a whole block.
    void paint(const box& b) {
        const int32_t fx = place_.factorx;
        const int32_t fy = place_.factory;
        const auto stride = static_cast<size_t>(picturew_);
        const auto width = static_cast<size_t>(b.right - b.left + 1) * static_cast<size_t>(fx);
        for (int32_t y = b.top; y <= b.bottom; ++y) {
            const uint8_t* src = fb_.pixels + static_cast<size_t>(y) * static_cast<size_t>(fb_.width);
            uint32_t* first = picture_.data() +
                              static_cast<size_t>(place_.y + y * fy) * stride +
                              static_cast<size_t>(place_.x + b.left * fx);
            uint32_t* out = first;
            for (int32_t x = b.left; x <= b.right; ++x) {
                const uint32_t c = palette_[src[x]];
                for (int32_t k = 0; k < fx; ++k) *out++ = c;
            }
            for (int32_t k = 1; k < fy; ++k)
                std::memcpy(first + static_cast<size_t>(k) * stride, first, width * sizeof(uint32_t));
        }
    }

    const modeinfo* mode_ = nullptr;
    framebuffer fb_;
    std::array<uint32_t, 256> palette_{};
    int32_t vieww_ = 0;
    int32_t viewh_ = 0;
    placement place_;
    int32_t picturew_ = 0;
    int32_t pictureh_ = 0;
    std::vector<uint32_t> picture_;  // what the canvas shows, RGBA
    std::vector<uint8_t> shown_;     // the framebuffer as last shown
    uint32_t shownchanges_ = 0;
    uint32_t lookedchanges_ = 0;
};

}  // namespace

std::unique_ptr<display> makecanvas() { return std::make_unique<canvas>(); }

}  // namespace platform
