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
constexpr uint32_t blackwhite[2] = {0x000000, 0xFFFFFF};
// The four palettes of the 320 x 200 four-colour modes, as the adapters start them.
constexpr uint32_t fourc0[4] = {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55};
constexpr uint32_t fourc1[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
constexpr uint32_t fourc2[4] = {0x000000, 0x00AA00, 0xAA0000, 0xAA5500};
constexpr uint32_t fourc3[4] = {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA};
// 640 x 350 with 64 KB of display memory: four of the sixteen colours, white last.
constexpr uint32_t ega64hi[4] = {0x000000, 0x0000AA, 0xAA0000, 0xFFFFFF};
// Monochrome 640 x 350: off, normal, dim and intense.
constexpr uint32_t egamono[4] = {0x000000, 0xAAAAAA, 0x555555, 0xFFFFFF};

// 256 colours: the sixteen above, a grey ramp, then 24 hues at three saturations and
// three intensities, and black for the last eight.
constexpr std::array<uint32_t, 256> make256() {
    std::array<uint32_t, 256> p{};
    for (int i = 0; i < 16; ++i) p[static_cast<size_t>(i)] = ega16[i];
    for (int i = 0; i < 16; ++i) {
        const auto v = static_cast<uint32_t>(i * 255 / 15);
        p[16 + static_cast<size_t>(i)] = v << 16 | v << 8 | v;
    }
    constexpr int intensity[3] = {255, 113, 64};
    constexpr int whiteness[3] = {0, 49, 72};  // share of white, in per cent
    size_t n = 32;
    for (int level : intensity) {
        for (int white : whiteness) {
            for (int hue = 0; hue < 24; ++hue) {
                // Piecewise linear wheel: blue, magenta, red, yellow, green, cyan, blue.
                const int sector = hue / 4;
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

constexpr modeinfo cgamodes[] = {
    {"CGAC0", 0, 320, 200, 4, 8333, square, R::fourcolour, fourc0},
    {"CGAC1", 1, 320, 200, 4, 8333, square, R::fourcolour, fourc1},
    {"CGAC2", 2, 320, 200, 4, 8333, square, R::fourcolour, fourc2},
    {"CGAC3", 3, 320, 200, 4, 8333, square, R::fourcolour, fourc3},
    {"CGAHI", 4, 640, 200, 2, 4167, square, R::twocolour, blackwhite},
};
constexpr modeinfo mcgamodes[] = {
    {"MCGAC0", 0, 320, 200, 4, 8333, square, R::fourcolour, fourc0},
    {"MCGAC1", 1, 320, 200, 4, 8333, square, R::fourcolour, fourc1},
    {"MCGAC2", 2, 320, 200, 4, 8333, square, R::fourcolour, fourc2},
    {"MCGAC3", 3, 320, 200, 4, 8333, square, R::fourcolour, fourc3},
    {"MCGAMED", 4, 640, 200, 2, 4167, square, R::twocolour, blackwhite},
    {"MCGAHI", 5, 640, 480, 2, 10000, square, R::twocolour, blackwhite},
};
constexpr modeinfo egamodes[] = {
    {"EGALO", 0, 640, 200, 16, 4500, square, R::lowfourbits, ega16},
    {"EGAHI", 1, 640, 350, 16, 7750, square, R::lowfourbits, ega16},
};
constexpr modeinfo ega64modes[] = {
    {"EGA64LO", 0, 640, 200, 16, 4500, square, R::lowfourbits, ega16},
    {"EGA64HI", 1, 640, 350, 4, 7750, square, R::lowtwobits, ega64hi},
};
constexpr modeinfo egamonomodes[] = {
    {"EGAMONOHI", 0, 640, 350, 4, 7750, square, R::lowtwobits, egamono},
};
constexpr modeinfo ibm8514modes[] = {
    {"IBM8514LO", 0, 640, 480, 256, 10000, square, R::lowbyte, vga256.data()},
    {"IBM8514HI", 1, 1024, 768, 256, 10000, square, R::lowbyte, vga256.data()},
};
constexpr modeinfo hgcmodes[] = {
    {"HGCHI", 0, 720, 348, 2, 7500, square, R::twocolour, blackwhite},
};
constexpr modeinfo att400modes[] = {
    {"ATT400C0", 0, 320, 200, 4, 8333, square, R::fourcolour, fourc0},
    {"ATT400C1", 1, 320, 200, 4, 8333, square, R::fourcolour, fourc1},
    {"ATT400C2", 2, 320, 200, 4, 8333, square, R::fourcolour, fourc2},
    {"ATT400C3", 3, 320, 200, 4, 8333, square, R::fourcolour, fourc3},
    {"ATT400MED", 4, 640, 200, 2, 4167, square, R::twocolour, blackwhite},
    {"ATT400HI", 5, 640, 400, 2, 8750, square, R::twocolour, blackwhite},
};
constexpr modeinfo vgamodes[] = {
    {"VGALO", 0, 640, 200, 16, 4500, square, R::lowfourbits, ega16},
    {"VGAMED", 1, 640, 350, 16, 7750, square, R::lowfourbits, ega16},
    {"VGAHI", 2, 640, 480, 16, 10000, square, R::lowfourbits, ega16},
};
constexpr modeinfo pc3270modes[] = {
    {"PC3270HI", 0, 720, 350, 2, 6481, square, R::twocolour, blackwhite},
};

constexpr adapter adaptertable[] = {
    {"CGA", 1, cgamodes},         {"MCGA", 2, mcgamodes},   {"EGA", 3, egamodes},
    {"EGA64", 4, ega64modes},     {"EGAMONO", 5, egamonomodes},
    {"IBM8514", 6, ibm8514modes}, {"HGC", 7, hgcmodes},     {"ATT400", 8, att400modes},
    {"VGA", 9, vgamodes},         {"PC3270", 10, pc3270modes},
};

}  // namespace

const modeinfo* findmode(int16_t code, int16_t mode) {
    for (const adapter& a : adaptertable) {
        if (a.code != code) continue;
        if (mode < 0 || static_cast<size_t>(mode) >= a.modes.size()) return nullptr;
        return &a.modes[static_cast<size_t>(mode)];
    }
    return nullptr;
}

std::span<const adapter> adapters() { return adaptertable; }

const char* drivername(int16_t code) {
    switch (code) {
        case 1:
        case 2: return "CGA";
        case 3:
        case 4:
        case 5:
        case 9: return "EGAVGA";
        case 6: return "IBM8514";
        case 7: return "HERC";
        case 8: return "ATT";
        case 10: return "PC3270";
        default: return nullptr;
    }
}

}  // namespace platform
