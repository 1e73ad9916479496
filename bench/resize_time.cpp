// The time from a change of the window's size to the card at the new size presented, for
// a card at the output's own size (testcard VGA --native --window), through the real
// screen layer on whatever display SDL finds. Run it on a display of its own, e.g.
//   xvfb-run -s '-screen 0 1920x1080x24' build/ci/bench/testcard-resizetime [COUNT]
// It resizes the window COUNT times (default 20) between a few sizes and prints, for
// each, the time from asking for the size to the new card presented and from the
// program seeing the new size to that; then the medians. It asserts nothing.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/display_sdl.h"
#include "run/run.h"

namespace {

double nowms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

SDL_Window* thewindow() {
    for (uint32_t id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

// A key for the screen layer to find at its next look, so that a look returns as soon as
// the picture is presented rather than waiting for the next second.
void pushkey() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    e.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&e);
}

// Passes everything to the screen layer, and between looks at the keyboard resizes the
// window and times what follows.
class timinglayer final : public platform::display {
public:
    timinglayer(platform::display& screen, int count) : screen_(screen), count_(count) {}

    bool available() override { return screen_.available(); }

    platform::outputsize measure(const platform::modeinfo& mode) override {
        const platform::outputsize o = screen_.measure(mode);
        if (state_ == state::asked && o.width == want_.width && o.height == want_.height) {
            seen_ = nowms();
            state_ = state::seen;
        }
        return o;
    }

    int16_t open(const platform::modeinfo& mode, const platform::framebuffer& fb) override {
        const int16_t r = screen_.open(mode, fb);
        if (state_ == state::seen) state_ = state::drawing;
        return r;
    }

    uint16_t peekkey() override {
        if (state_ == state::drawing) {
            // The new card is drawn. The look right after drawing may hold the picture back
            // for the next one (the clock draws its fields just after it), and taking the
            // key looks again: by then the card has reached the display.
            pushkey();
            screen_.peekkey();
            screen_.takekey();
            const double presented = nowms();
            fromasked_.push_back(presented - asked_);
            fromseen_.push_back(presented - seen_);
            std::printf("%4d x %-4d  %7.2f ms from the request, %7.2f ms from the new size seen\n",
                        want_.width, want_.height, fromasked_.back(), fromseen_.back());
            state_ = state::idle;
            return 0;
        }
        if (state_ == state::idle) {
            if (static_cast<int>(fromasked_.size()) >= count_) {
                pushkey();  // the end of the run
                return screen_.peekkey();
            }
            static constexpr platform::outputsize sizes[] = {
                {1000, 700}, {1600, 900}, {800, 600}, {1900, 1060}, {1280, 720}};
            want_ = sizes[fromasked_.size() % std::size(sizes)];
            SDL_Window* w = thewindow();
            if (w == nullptr) {
                std::fprintf(stderr, "no window\n");
                std::exit(1);
            }
            asked_ = nowms();
            SDL_SetWindowSize(w, want_.width, want_.height);
            state_ = state::asked;
        }
        return screen_.peekkey();
    }

    uint16_t takekey() override { return screen_.takekey(); }
    bool close(std::string& failure) override { return screen_.close(failure); }

    void report() const {
        const auto median = [](std::vector<double> v) {
            if (v.empty()) return 0.0;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("median of %zu: %.2f ms from the request, %.2f ms from the new size seen\n",
                    fromasked_.size(), median(fromasked_), median(fromseen_));
    }

private:
    enum class state { idle, asked, seen, drawing };
    platform::display& screen_;
    const int count_;
    state state_ = state::idle;
    platform::outputsize want_;
    double asked_ = 0;
    double seen_ = 0;
    std::vector<double> fromasked_;
    std::vector<double> fromseen_;
};

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::unique_ptr<platform::display> screen;
    std::string message;
    if (platform::makescreen(true, 0, platform::scaling::fit, screen, message).now) {
        std::fputs(message.c_str(), stderr);
        return 1;
    }
    timinglayer timing(*screen, count);
    platform::usedisplay(&timing);
    platform::usesizing({platform::sizing::how::native, 0, 0});
    char name[] = "testcard";
    char driver[] = "VGA";
    char* args[] = {name, driver, nullptr};
    const int16_t status = testcardmain(2, args);
    if (status != 0) {
        std::fprintf(stderr, "the run ended with %d (no screen?)\n", status);
        return 1;
    }
    timing.report();
    return 0;
}
