// The mode at a size of its own (--size, --native), through the kit: everything but the
// size stays the chosen mode's, and the card's metrics at a table of sizes are the ones
// worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "card/card.h"
#include "geometry/metrics.h"
#include "platform/display.h"
#include "platform/drivers.h"
#include "platform/graphics.h"
#include "run/run.h"
#include "support/screen.h"

namespace {

// Gives every mode started while it lives the size w x h.
class atsize {
public:
    atsize(int32_t w, int32_t h) { platform::usesizing({platform::sizing::how::fixed, w, h}); }
    ~atsize() { platform::usesizing({}); }
    atsize(const atsize&) = delete;
    atsize& operator=(const atsize&) = delete;
};

TEST(ModeAtASize, KeepsAllOfTheModeButItsSize) {
    struct {
        int16_t code, mode;
    } modes[] = {{9, 2}, {6, 1}, {1, 1}, {7, 0}, {4, 1}, {10, 0}};
    for (const auto& m : modes) {
        const platform::modeinfo& own = *platform::findmode(m.code, m.mode);
        SCOPED_TRACE(own.name);
        const atsize size(1920, 1080);
        testsupport::graphicsmode g(m.code, m.mode);
        EXPECT_EQ(getmaxx(), 1919);
        EXPECT_EQ(getmaxy(), 1079);
        EXPECT_EQ(getmaxcolor(), own.colours - 1);
        int16_t xa = 0, ya = 0;
        getaspectratio(&xa, &ya);
        EXPECT_EQ(xa, 10000);
        EXPECT_EQ(ya, 10000);
        const platform::modeinfo& shown = *g.scr.mode;
        EXPECT_STREQ(shown.name, own.name);
        EXPECT_EQ(shown.mode, own.mode);
        EXPECT_EQ(shown.colours, own.colours);
        EXPECT_EQ(shown.palette, own.palette);
        EXPECT_EQ(shown.reduce, own.reduce);
        EXPECT_EQ(g.scr.fb.width, 1920);
        EXPECT_EQ(g.scr.fb.height, 1080);
        putpixel(0, 0, 15);
        putpixel(1, 0, 200);
        EXPECT_EQ(g.scr.at(0, 0), platform::reducecolour(own, 15));
        EXPECT_EQ(g.scr.at(1, 0), platform::reducecolour(own, 200));
        const platform::picture& pic = platform::kitpicture();
        EXPECT_TRUE(pic.sized);
        EXPECT_FALSE(pic.native);
        EXPECT_EQ(pic.block, 1);
    }
}

TEST(ModeAtASize, TheDriverAndModeAreChosenFirst) {
    const atsize size(1920, 1080);
    testsupport::memdisplay scr;
    platform::usedisplay(&scr);
    registerdrivers();
    int16_t driver = 0, mode = 0;
    initgraph(&driver, &mode, "");  // detection, as always
    EXPECT_EQ(graphresult(), 0);
    EXPECT_EQ(driver, 9);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(getmaxx(), 1919);
    restorecrtmode();
    driver = 7;
    mode = 1;  // HGC has one mode
    initgraph(&driver, &mode, "");
    EXPECT_EQ(graphresult(), errinvalidmode);
    platform::usedisplay(nullptr);
}

// Worked by hand for each size, IBM8514HI (256 colours) given the size. Square pixels, so
// the fit is wide where 9W >= 11H: cardh = H - 1, cardw = (H - 1) * 11 / 9, else tall:
// cardw = W - 1, cardh = (W - 1) * 9 / 11 (truncated). For 1920 x 1080: cardw = 11869 / 9
// = 1318; textscale = min(1079 / 216, 1318 / 352) = min(4, 3) = 3; unitx(0,1) =
// (1920 - 1318) / 2 = 301; unitxr(22,1) = (11 * 1919 + 11 * 1318) / 22 = 1618; disc radii
// (8 * 1318 + 11) / 22 = 479 and (8 * 1079 + 9) / 18 = 480; minutes at unitx(13,1) =
// (21120 + 2 * 1318) / 22 = 1079, seconds at (21120 + 4 * 1318) / 22 = 1199; the clock's
// rows unity(3,1) + 1 = (9720 - 6474) / 18 + 1 = 181 and unityb(4,1) - 1 = (9711 - 5395) /
// 18 - 1 = 238. 7680 x 4320 is past the limit: the card is 3840 x 2160 in 2 x 2 blocks.
TEST(ModeAtASize, TheCardAtATableOfSizes) {
    struct {
        int32_t w, h, k;
        int16_t cardw, cardh, textscale;
        int16_t left, right, top, bottom;  // unitx(0,1), unitxr(22,1), unity(0,1), unityb(18,1)
        int16_t rx, ry;                    // the disc's radii
        int16_t hours, minutes, seconds;   // the clock fields' centres
        int16_t clocktop, clockbottom;
    } cases[] = {
        {1920, 1080, 1, 1318, 1079, 3, 301, 1618, 0, 1079, 479, 480, 960, 1079, 1199, 181, 238},
        {1366, 768, 1, 937, 767, 2, 214, 1151, 0, 767, 341, 341, 683, 768, 853, 129, 169},
        {2560, 1080, 1, 1318, 1079, 3, 621, 1938, 0, 1079, 479, 480, 1280, 1399, 1519, 181, 238},
        {1080, 1920, 1, 1079, 882, 3, 0, 1079, 519, 1400, 392, 392, 540, 638, 736, 667, 713},
        {3840, 2160, 1, 2638, 2159, 7, 601, 3238, 0, 2159, 959, 960, 1920, 2159, 2399, 361, 478},
        {801, 601, 1, 733, 600, 2, 34, 766, 0, 600, 267, 267, 400, 467, 533, 101, 132},
        {7680, 4320, 2, 2638, 2159, 7, 601, 3238, 0, 2159, 959, 960, 1920, 2159, 2399, 361, 478},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const atsize size(c.w, c.h);
        testsupport::graphicsmode g(6, 1);
        const platform::picture& pic = platform::kitpicture();
        EXPECT_EQ(pic.width, c.w);
        EXPECT_EQ(pic.height, c.h);
        EXPECT_EQ(pic.block, c.k);
        EXPECT_EQ(maxx, c.w / c.k - 1);
        EXPECT_EQ(maxy, c.h / c.k - 1);
        EXPECT_EQ(cardw, c.cardw);
        EXPECT_EQ(cardh, c.cardh);
        EXPECT_EQ(textscale, c.textscale);
        EXPECT_EQ(unitx(0, 1), c.left);
        EXPECT_EQ(unitxr(22, 1), c.right);
        EXPECT_EQ(unity(0, 1), c.top);
        EXPECT_EQ(unityb(18, 1), c.bottom);
        EXPECT_EQ(midx, c.hours);
        EXPECT_EQ(unitx(13, 1), c.minutes);
        EXPECT_EQ(unitx(15, 1), c.seconds);
        EXPECT_EQ(unity(3, 1) + 1, c.clocktop);
        EXPECT_EQ(unityb(4, 1) - 1, c.clockbottom);
        // The disc as drawn: white inside, its black outline at the radii, the
        // background beyond.
        testsupport::drawthrough(disc);
        EXPECT_EQ(g.scr.at(midx + c.rx - 1, midy), 15);
        EXPECT_EQ(g.scr.at(midx + c.rx, midy), 0);
        EXPECT_EQ(g.scr.at(midx + c.rx + 1, midy), 8);
        EXPECT_EQ(g.scr.at(midx - c.rx, midy), 0);
        EXPECT_EQ(g.scr.at(midx, midy - c.ry + 1), 15);
        EXPECT_EQ(g.scr.at(midx, midy - c.ry), 0);
        EXPECT_EQ(g.scr.at(midx, midy - c.ry - 1), 8);
        EXPECT_EQ(g.scr.at(midx, midy + c.ry), 0);
    }
}

}  // namespace

namespace {

// An output whose size the test sets, and which refuses to open at a width it is told.
class sizedoutput final : public platform::display {
public:
    bool available() override { return true; }
    platform::outputsize measure(const platform::modeinfo& /*mode*/) override { return size; }
    int16_t open(const platform::modeinfo& /*mode*/, const platform::framebuffer& f) override {
        ++opens;
        if (f.width == refusewidth) return errnotdetected;
        fb = f;
        return 0;
    }
    uint16_t peekkey() override { return 0x1C0D; }
    uint16_t takekey() override { return 0x1C0D; }
    bool close(std::string& /*failure*/) override { return true; }

    platform::outputsize size{800, 600};
    int32_t refusewidth = -1;
    int opens = 0;
    platform::framebuffer fb;
};

TEST(ModeAtASize, TakenAnewAtTheOutputsNewSize) {
    sizedoutput out;
    platform::usedisplay(&out);
    platform::usesizing({platform::sizing::how::native, 0, 0});
    registerdrivers();
    setgraphmode(2);
    EXPECT_EQ(graphresult(), errnotinstalled);  // not in text mode
    int16_t driver = 9, mode = 2;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), 0);
    EXPECT_EQ(getmaxx(), 799);
    EXPECT_EQ(graphresized(), 0);
    out.size = {1024, 700};
    EXPECT_EQ(graphresized(), 1);
    setcolor(4);
    setgraphmode(2);
    EXPECT_EQ(graphresult(), 0);
    EXPECT_EQ(graphresized(), 0);
    EXPECT_EQ(getmaxx(), 1023);
    EXPECT_EQ(getmaxy(), 699);
    EXPECT_EQ(out.fb.width, 1024);
    putpixel(5, 5, 15);  // the drawing state is a fresh mode's; the picture is new
    line(0, 0, 3, 0);
    platform::kitflush();
    EXPECT_EQ(out.fb.pixels[0], 15) << "the drawing colour of a fresh mode";
    EXPECT_EQ(out.fb.pixels[5 * 1024 + 5], 15);
    EXPECT_EQ(out.fb.pixels[1023], 0);

    // A display that cannot take the next size keeps the picture it has.
    out.size = {1200, 900};
    out.refusewidth = 1200;
    setgraphmode(2);
    EXPECT_EQ(graphresult(), errnotdetected);
    EXPECT_EQ(getmaxx(), 1023);
    EXPECT_EQ(out.fb.width, 1024);
    EXPECT_EQ(out.fb.pixels[5 * 1024 + 5], 15);
    EXPECT_EQ(graphresized(), 0) << "a size refused once is not asked for again";
    EXPECT_TRUE(platform::graphicson());

    setgraphmode(3);
    EXPECT_EQ(graphresult(), errinvalidmode);  // VGA has modes 0 to 2
    restorecrtmode();
    platform::usesizing({});
    platform::usedisplay(nullptr);
}

}  // namespace
