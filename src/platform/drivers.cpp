/*
 * Holds the fixed description of every display mode as constant tables and answers lookups in
 * them. Palettes come first, then one array of modes for each driver code, whose rows point at
 * those palettes, and last the adapter table, which ties each code to its array. findmode searches
 * that table and adapters hands out the whole of it, while drivername works from a switch of its
 * own, so a new driver code has to be entered in both places. Everything is built at compile time
 * and never changes, so the pointers and spans handed out stay valid for the whole run.
 */
#include "platform/drivers.h"

#include <array>

#include "platform/graphics.h"

namespace platform {
namespace {

// The sixteen colours of the colour adapters' text and 16-colour modes.
constexpr uint32_t ega16[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// Shared by the two-colour modes: their reduction turns any number but 0 into 1, so colour 7 shows
// white.
constexpr uint32_t blackwhite[2] = {0x000000, 0xFFFFFF};
// The four palettes of the 320 x 200 four-colour modes, as the adapters start them.
constexpr uint32_t fourc0[4] = {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55};
constexpr uint32_t fourc1[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
// The darker counterparts of the two palettes above, entry by entry: 0x55FF55 becomes 0x00AA00,
// and yellow becomes the brown 0xAA5500.
constexpr uint32_t fourc2[4] = {0x000000, 0x00AA00, 0xAA0000, 0xAA5500};
constexpr uint32_t fourc3[4] = {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA};
// 640 x 350 with 64 KB of display memory: four of the sixteen colours, white last.
constexpr uint32_t ega64hi[4] = {0x000000, 0x0000AA, 0xAA0000, 0xFFFFFF};
// Monochrome 640 x 350: off, normal, dim and intense.
constexpr uint32_t egamono[4] = {0x000000, 0xAAAAAA, 0x555555, 0xFFFFFF};

// 256 colours: the sixteen above, a grey ramp, then 24 hues at three saturations and
// three intensities, and black for the last eight.
constexpr std::array<uint32_t, 256> make256() {
    // Zero-filled, which is what leaves the last eight entries black: the loops below stop at 32 +
    // 3 * 3 * 24 = 248.
    std::array<uint32_t, 256> p{};
    for (int i = 0; i < 16; ++i) p[static_cast<size_t>(i)] = ega16[i];
    for (int i = 0; i < 16; ++i) {
        // Steps of exactly 17, so the ramp runs from 0 to 255 with no rounding; entry 17 is
        // 0x111111.
        const auto v = static_cast<uint32_t>(i * 255 / 15);
        p[16 + static_cast<size_t>(i)] = v << 16 | v << 8 | v;
    }
    constexpr int intensity[3] = {255, 113, 64};
    constexpr int whiteness[3] = {0, 49, 72};  // share of white, in per cent
    size_t n = 32;
    // The nesting fixes the colour numbers: 72 entries for an intensity, 24 for a whiteness within
    // it. Entry 152 = 32 + 72 + 48 is the first hue at intensity 113 and whiteness 72.
    for (int level : intensity) {
        for (int white : whiteness) {
            for (int hue = 0; hue < 24; ++hue) {
                // Piecewise linear wheel: blue, magenta, red, yellow, green, cyan, blue.
                const int sector = hue / 4;
                // Stops short of 256 because the next sector starts with that colour, so no hue
                // comes twice.
                const int f = (hue % 4) * 64;  // 0 .. 192 of 256 across the sector
                int r = 0, g = 0, b = 0;
                switch (sector) {
                    case 0: r = f, g = 0, b = 256; break;
                    case 1: r = 256, g = 0, b = 256 - f; break;
                    case 2: r = 256, g = f, b = 0; break;
                    case 3: r = 256 - f, g = 256, b = 0; break;
                    case 4: r = 0, g = 256, b = f; break;
                    default: r = 0, g = 256 - f, b = 256; break;
                }
                auto mix = [&](int c) {
                    // White lifts a channel towards 256 and leaves a full one alone, so the peak
                    // depends on the intensity only. Channels count to 256 here, and the scaling
                    // brings them to 255 at most, so none spills into its neighbour when packed.
                    // Blue at whiteness 72 and intensity 113 gives 184 * 113 / 256 = 81 for red
                    // and green and 113 for blue: 0x515171.
                    const int full = c + (256 - c) * white / 100;
                    return static_cast<uint32_t>(full * level / 256);
                };
                p[n++] = mix(r) << 16 | mix(g) << 8 | mix(b);
            }
        }
    }
    return p;
}
constexpr std::array<uint32_t, 256> vga256 = make256();

using R = reduction;
constexpr int16_t square = 10000;

// Rows must stand in the order of their mode numbers, here and in the tables below, since findmode
// uses the number as an index. The palette pointer carries no length, so the colour count before
// it must not exceed the palette's entries. The aspect is entered by hand: 8333 fits 320 x 200 on
// a 4:3 screen, (4 / 320) / (3 / 200) = 0.8333.
constexpr modeinfo cgamodes[] = {
    {"CGAC0", modecode::cgac0, 320, 200, 4, 8333, square, R::fourcolour, fourc0},
    {"CGAC1", modecode::cgac1, 320, 200, 4, 8333, square, R::fourcolour, fourc1},
    {"CGAC2", modecode::cgac2, 320, 200, 4, 8333, square, R::fourcolour, fourc2},
    {"CGAC3", modecode::cgac3, 320, 200, 4, 8333, square, R::fourcolour, fourc3},
    {"CGAHI", modecode::cgahi, 640, 200, 2, 4167, square, R::twocolour, blackwhite},
};
constexpr modeinfo mcgamodes[] = {
    {"MCGAC0", modecode::mcgac0, 320, 200, 4, 8333, square, R::fourcolour, fourc0},
    {"MCGAC1", modecode::mcgac1, 320, 200, 4, 8333, square, R::fourcolour, fourc1},
    {"MCGAC2", modecode::mcgac2, 320, 200, 4, 8333, square, R::fourcolour, fourc2},
    {"MCGAC3", modecode::mcgac3, 320, 200, 4, 8333, square, R::fourcolour, fourc3},
    {"MCGAMED", modecode::mcgamed, 640, 200, 2, 4167, square, R::twocolour, blackwhite},
    {"MCGAHI", modecode::mcgahi, 640, 480, 2, 10000, square, R::twocolour, blackwhite},
};
constexpr modeinfo egamodes[] = {
    {"EGALO", modecode::egalo, 640, 200, 16, 4500, square, R::lowfourbits, ega16},
    {"EGAHI", modecode::egahi, 640, 350, 16, 7750, square, R::lowfourbits, ega16},
};
// The high mode wraps numbers instead of capping them as the CGA modes do: colour 14 becomes 14 &
// 3 = 2, red, and colour 4 becomes black.
constexpr modeinfo ega64modes[] = {
    {"EGA64LO", modecode::ega64lo, 640, 200, 16, 4500, square, R::lowfourbits, ega16},
    {"EGA64HI", modecode::ega64hi, 640, 350, 4, 7750, square, R::lowtwobits, ega64hi},
};
constexpr modeinfo egamonomodes[] = {
    {"EGAMONOHI", modecode::egamonohi, 640, 350, 4, 7750, square, R::lowtwobits, egamono},
};
constexpr modeinfo ibm8514modes[] = {
    {"IBM8514LO", modecode::ibm8514lo, 640, 480, 256, 10000, square, R::lowbyte, vga256.data()},
    {"IBM8514HI", modecode::ibm8514hi, 1024, 768, 256, 10000, square, R::lowbyte, vga256.data()},
};
constexpr modeinfo hgcmodes[] = {
    {"HGCHI", modecode::hgchi, 720, 348, 2, 7500, square, R::twocolour, blackwhite},
};
constexpr modeinfo att400modes[] = {
    {"ATT400C0", modecode::att400c0, 320, 200, 4, 8333, square, R::fourcolour, fourc0},
    {"ATT400C1", modecode::att400c1, 320, 200, 4, 8333, square, R::fourcolour, fourc1},
    {"ATT400C2", modecode::att400c2, 320, 200, 4, 8333, square, R::fourcolour, fourc2},
    {"ATT400C3", modecode::att400c3, 320, 200, 4, 8333, square, R::fourcolour, fourc3},
    {"ATT400MED", modecode::att400med, 640, 200, 2, 4167, square, R::twocolour, blackwhite},
    {"ATT400HI", modecode::att400hi, 640, 400, 2, 8750, square, R::twocolour, blackwhite},
};
constexpr modeinfo vgamodes[] = {
    {"VGALO", modecode::vgalo, 640, 200, 16, 4500, square, R::lowfourbits, ega16},
    {"VGAMED", modecode::vgamed, 640, 350, 16, 7750, square, R::lowfourbits, ega16},
    {"VGAHI", modecode::vgahi, 640, 480, 16, 10000, square, R::lowfourbits, ega16},
};
constexpr modeinfo pc3270modes[] = {
    {"PC3270HI", modecode::pc3270hi, 720, 350, 2, 6481, square, R::twocolour, blackwhite},
};

// Each span takes its length from its array, so a row added to a mode table widens the range
// findmode accepts.
constexpr adapter adaptertable[] = {
    {"CGA", drivercode::cga, cgamodes},
    {"MCGA", drivercode::mcga, mcgamodes},
    {"EGA", drivercode::ega, egamodes},
    {"EGA64", drivercode::ega64, ega64modes},
    {"EGAMONO", drivercode::egamono, egamonomodes},
    {"IBM8514", drivercode::ibm8514, ibm8514modes},
    {"HGC", drivercode::hgc, hgcmodes},
    {"ATT400", drivercode::att400, att400modes},
    {"VGA", drivercode::vga, vgamodes},
    {"PC3270", drivercode::pc3270, pc3270modes},
};

}  // namespace

const modeinfo* findmode(int16_t code, int16_t mode) {
    for (const adapter& a : adaptertable) {
        if (a.code != code) continue;
        // The sign is tested before the cast, which would turn a negative mode into a huge index.
        // Code 0, the request to detect, matches no row and ends in nullptr as well.
        if (mode < 0 || static_cast<size_t>(mode) >= a.modes.size()) return nullptr;
        return &a.modes[static_cast<size_t>(mode)];
    }
    return nullptr;
}

std::span<const adapter> adapters() { return adaptertable; }

// Several codes share a name, so it cannot be turned back into a code; a code outside 1 to 10
// gives nullptr, which the caller must check before using it as text.
const char* drivername(int16_t code) {
    switch (code) {
        case drivercode::cga:
        case drivercode::mcga: return "CGA";
        case drivercode::ega:
        case drivercode::ega64:
        case drivercode::egamono:
        case drivercode::vga: return "EGAVGA";
        case drivercode::ibm8514: return "IBM8514";
        case drivercode::hgc: return "HERC";
        case drivercode::att400: return "ATT";
        case drivercode::pc3270: return "PC3270";
        default: return nullptr;
    }
}

}  // namespace platform
