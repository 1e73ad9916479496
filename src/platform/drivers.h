// The six built-in display drivers and the 29 modes they serve.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// How a mode shows a colour number it lacks.
enum class reduction : uint8_t {
    twocolour,   // any number but 0 shows as 1
    fourcolour,  // numbers above 3 show as 3
    lowtwobits,  // number & 3 (the 640 x 350 modes with four colours)
    lowfourbits, // number & 15
    lowbyte,     // number & 255 (the 256-colour modes)
};

struct modeinfo {
    const char* name;    // as the mode table names it, e.g. "VGAHI"
    int16_t mode;        // mode number within its driver
    int16_t width;       // pixels
    int16_t height;
    int16_t colours;     // getmaxcolor() + 1
    int16_t xasp;        // physical pixel width : height is xasp : yasp
    int16_t yasp;
    reduction reduce;
    const uint32_t* palette;  // `colours` entries, 0xRRGGBB, the mode's default palette
};

struct adapter {
    const char* name;         // "VGA", "EGA64", ...
    int16_t code;             // driver code 1 to 10
    std::span<const modeinfo> modes;  // indexed by mode number
};

// The mode that driver `code` shows in `mode`, or nullptr when the driver lacks it.
const modeinfo* findmode(int16_t code, int16_t mode);
// All driver codes with their modes, for the usage text and the benchmarks.
std::span<const adapter> adapters();
// The name of the built-in driver file that serves a driver code ("EGAVGA" for 9).
const char* drivername(int16_t code);

// The colour number that `mode` stores for `colour`. Colours are taken as unsigned
// 16-bit numbers, so a negative number is a large one.
inline uint8_t reducecolour(const modeinfo& m, int16_t colour) {
    const auto c = static_cast<uint16_t>(colour);
    switch (m.reduce) {
        case reduction::twocolour: return c != 0 ? 1 : 0;
        case reduction::fourcolour: return c > 3 ? 3 : static_cast<uint8_t>(c);
        case reduction::lowtwobits: return static_cast<uint8_t>(c & 3U);
        case reduction::lowfourbits: return static_cast<uint8_t>(c & 15U);
        case reduction::lowbyte: return static_cast<uint8_t>(c & 255U);
    }
    return 0;
}

}  // namespace platform
