// A card at the output's own size follows the output: when the output changes size while
// the clock runs, the whole run from the metrics on is done again at the new size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cardsize.h"
#include "platform/display.h"
#include "platform/services.h"
#include "run/run.h"

namespace {

constexpr uint16_t enterkey = 0x1C0D;

// An output that reports a scripted size: `sizes[i]` from the i-th look at the keyboard
// on (the last one stays). The key comes at look `keyat`. It keeps the picture it had
// when graphics ended and every size it was opened at.
class resizingoutput final : public platform::display {
public:
    bool available() override { return true; }
    platform::outputsize measure(const platform::modeinfo& /*mode*/) override {
        return sizes[std::min(looks, sizes.size() - 1)];
    }
    int16_t open(const platform::modeinfo& /*mode*/, const platform::framebuffer& f) override {
        fb = f;
        opened.push_back({f.width, f.height});
        return 0;
    }
    uint16_t peekkey() override { return ++looks >= keyat ? enterkey : 0; }
    uint16_t takekey() override { return enterkey; }
    bool close(std::string& /*failure*/) override {
        platform::kitflush();
        last.assign(fb.pixels, fb.pixels + static_cast<ptrdiff_t>(fb.width) * fb.height);
        return true;
    }

    std::vector<platform::outputsize> sizes;
    size_t keyat = 1;
    size_t looks = 0;
    platform::framebuffer fb;
    std::vector<platform::outputsize> opened;
    std::vector<uint8_t> last;
};

class fixedclock final : public platform::timesource {
public:
    void now(timeofday& t) override { t = timeofday{12, 34, 56, 0}; }
    void pause(uint32_t /*milliseconds*/) override {}
};

// Runs the program with `args` on `out`, the card following the output's size or at a
// fixed one, and returns its status.
int16_t runon(resizingoutput& out, const platform::sizing& sizing,
              std::vector<std::string> args) {
    fixedclock clock;
    platform::usetimesource(&clock);
    platform::usedisplay(&out);
    platform::usesizing(sizing);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int16_t status = testcardmain(static_cast<int>(args.size()), argv.data());
    platform::usesizing({});
    platform::usedisplay(nullptr);
    platform::usetimesource(nullptr);
    return status;
}

TEST(FollowingTheOutput, ACardRedrawnAfterResizesIsTheCardDrawnAtTheLastSize) {
    const platform::sizing native{platform::sizing::how::native, 0, 0};
    struct {
        const char* what;
        std::vector<platform::outputsize> sizes;
        size_t keyat;
        std::vector<platform::outputsize> opened;
    } cases[] = {
        {"no resize", {{800, 600}}, 3, {{800, 600}}},
        {"one resize", {{800, 600}, {800, 600}, {1000, 700}}, 5, {{800, 600}, {1000, 700}}},
        {"two, the second past the limit",
         {{800, 600}, {800, 600}, {1000, 700}, {1000, 700}, {7680, 4320}},
         8,
         {{800, 600}, {1000, 700}, {3840, 2160}}},
        {"a size too small for the card is drawn at the smallest",
         {{800, 600}, {800, 600}, {100, 50}},
         5,
         {{800, 600}, {218, 180}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resizingoutput out;
        out.sizes = c.sizes;
        out.keyat = c.keyat;
        EXPECT_EQ(runon(out, native, {"testcard", "VGA"}), 0);
        EXPECT_EQ(out.opened, c.opened);
        EXPECT_GE(out.looks, c.keyat) << "the run ended before the key";

        // The same card drawn at once at the final size, with no resize.
        resizingoutput direct;
        direct.sizes = {c.sizes.back()};
        direct.keyat = 2;
        const platform::sizedcard card =
            platform::cardforoutput(c.sizes.back().width, c.sizes.back().height);
        EXPECT_EQ(runon(direct, {platform::sizing::how::fixed, card.width, card.height},
                        {"testcard", "VGA"}),
                  0);
        EXPECT_TRUE(out.last == direct.last) << "the redrawn card differs";
    }
}

// A card at a fixed size, or a mode at its own size, never follows the output.
TEST(FollowingTheOutput, OnlyANativeCard) {
    for (const platform::sizing& s :
         {platform::sizing{platform::sizing::how::fixed, 1024, 768}, platform::sizing{}}) {
        resizingoutput out;
        out.sizes = {{800, 600}, {1000, 700}};
        out.keyat = 4;
        EXPECT_EQ(runon(out, s, {"testcard", "VGA"}), 0);
        EXPECT_EQ(out.opened.size(), 1u);
    }
}

}  // namespace
