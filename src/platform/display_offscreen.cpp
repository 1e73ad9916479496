// The off-screen layer: draws into memory and, when the screen is given back, writes the
// picture as a PNG (at a size of its own, the whole picture: the blocks and the black
// around them). It is always available. There is no keyboard to wait for: no key is
// waiting at the first look, one is waiting at every later look, so a clock shows its
// fields once and the run ends.
#include "platform/display_offscreen.h"

#include "platform/keys.h"
#include "platform/pngwrite.h"

namespace platform {
namespace {

class offscreen final : public display {
public:
    explicit offscreen(std::string path) : path_(std::move(path)) {}

    bool available() override { return true; }

    int16_t open(const modeinfo& mode, const framebuffer& fb) override {
        mode_ = &mode;
        fb_ = fb;
        pic_ = kitpicture();
        looks_ = 0;
        return 0;
    }

    uint16_t peekkey() override { return looks_++ == 0 ? 0 : keycode::enter; }

    uint16_t takekey() override {
        looks_ = 1;
        return keycode::enter;
    }

    bool close(std::string& failure) override {
        if (mode_ == nullptr) return true;
        const modeinfo& mode = *mode_;
        mode_ = nullptr;
        return writepng(path_, fb_, pic_, mode, failure);
    }

private:
    std::string path_;
    const modeinfo* mode_ = nullptr;
    framebuffer fb_;
    picture pic_;
    unsigned looks_ = 0;
};

}  // namespace

std::unique_ptr<display> makeoffscreen(const std::string& path) {
    return std::make_unique<offscreen>(path);
}

}  // namespace platform
