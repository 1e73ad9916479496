// The screen's 32-bit pixels from the kit's framebuffer.
#include "platform/compose.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/drivers.h"

namespace {

using platform::framebuffer;
using platform::palette32;

TEST(Compose, ThePaletteIsOpaqueAndBlackBeyondTheModesColours) {
    const platform::modeinfo& cga = *platform::findmode(1, 0);  // four colours
    const palette32 p = platform::opaquepalette(cga);
    for (size_t i = 0; i < 256; ++i) {
        // The alpha byte is set to 0xFF even for the mode's own four colours. From index 4 on
        // nothing else is set, which is opaque black.
        const uint32_t want = i < 4 ? 0xFF000000U | cga.palette[i] : 0xFF000000U;
        ASSERT_EQ(p[i], want) << i;
    }
}

TEST(Compose, EveryPixelGoesThroughThePaletteAndThePaddingIsLeftAlone) {
    uint8_t pixels[] = {0, 1, 2,  //
                        3, 255, 1};
    const framebuffer fb{3, 2, pixels};
    palette32 p{};
    for (size_t i = 0; i < p.size(); ++i) p[i] = 0xFF000000U | static_cast<uint32_t>(i * 0x010101U);
    constexpr uint32_t guard = 0xDEADBEEFU;
    // The pitch is passed in bytes, 5 * 4 = 20, while a row has 3 pixels: row 0 fills entries 0 to
    // 2 and row 1 entries 5 to 7. Entries 3, 4, 8, 9 and 10 must still hold the guard.
    std::vector<uint32_t> out(5 * 2 + 1, guard);  // rows of 5 pixels, and one beyond
    platform::expand(fb, p, platform::area{0, 0, 3, 2}, out.data(), 5 * sizeof(uint32_t));
    const std::vector<uint32_t> want = {
        p[0], p[1], p[2],   guard, guard,  //
        p[3], p[255], p[1], guard, guard,  //
        guard};
    EXPECT_EQ(out, want);
}

}  // namespace
