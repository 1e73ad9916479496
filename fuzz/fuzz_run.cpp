// The whole run, in process, from arbitrary argument words and keystrokes.
//
// Input: a flags byte (bits 0-1: the number of words, 0 to 3; bit 2: no display), three
// bytes of time of day, the words, each ended by a zero byte, then the keystrokes, two
// bytes each (character code, then scan code); after the last one the keyboard answers
// ESC for ever, as at the end of standard input.
//
// The run goes against a display layer in memory, the scripted keyboard and a fixed
// time that never really pauses. An independent model of the selection, written from
// its rules (name matching, the two menus, the tables, which pairs the kit has), says
// what the run must do; the harness checks the return value, the console's bytes, the
// number of keystrokes taken and the mode graphics was opened in against it, and that
// the screen was given back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/keys.h"
#include "platform/services.h"
#include "run/run.h"
#include "support.h"

namespace {

using fuzzsupport::reader;
using testsupport::memdisplay;

// ---- The model, from the rules of the selection -------------------------------------

struct driverrule {
    const char* name;
    int16_t code;
    int16_t defaultmode;
    int16_t modes;  // how many modes the kit has for the driver, numbered from 0
};
constexpr driverrule drivers[10] = {
    {"CGA", 1, 1, 5},     {"MCGA", 2, 1, 6},    {"EGA", 3, 1, 2}, {"EGA64", 4, 1, 2},
    {"EGAMONO", 5, 0, 1}, {"IBM8514", 6, 1, 2}, {"HGC", 7, 0, 1}, {"ATT400", 8, 1, 6},
    {"VGA", 9, 2, 3},     {"PC3270", 10, 0, 1},
};
struct moderule {
    const char* name;
    int16_t mode;
};
constexpr moderule modenames[29] = {
    {"CGAC0", 0},     {"CGAC1", 1},     {"CGAC2", 2},     {"CGAC3", 3},     {"CGAHI", 4},
    {"MCGAC0", 0},    {"MCGAC1", 1},    {"MCGAC2", 2},    {"MCGAC3", 3},    {"MCGAMED", 4},
    {"MCGAHI", 5},    {"EGALO", 0},     {"EGAHI", 1},     {"EGA64LO", 0},   {"EGA64HI", 1},
    {"EGAMONOHI", 0}, {"HGCHI", 0},     {"ATT400C0", 0},  {"ATT400C1", 1},  {"ATT400C2", 2},
    {"ATT400C3", 3},  {"ATT400MED", 4}, {"ATT400HI", 5},  {"VGALO", 0},     {"VGAMED", 1},
    {"VGAHI", 2},     {"PC3270HI", 0},  {"IBM8514LO", 0}, {"IBM8514HI", 1},
};
// The name the kit gives the mode that a driver code shows in a mode number.
const char* kitmodename(int16_t code, int16_t mode) {
    static const char* const names[10][6] = {
        {"CGAC0", "CGAC1", "CGAC2", "CGAC3", "CGAHI"},
        {"MCGAC0", "MCGAC1", "MCGAC2", "MCGAC3", "MCGAMED", "MCGAHI"},
        {"EGALO", "EGAHI"},
        {"EGA64LO", "EGA64HI"},
        {"EGAMONOHI"},
        {"IBM8514LO", "IBM8514HI"},
        {"HGCHI"},
        {"ATT400C0", "ATT400C1", "ATT400C2", "ATT400C3", "ATT400MED", "ATT400HI"},
        {"VGALO", "VGAMED", "VGAHI"},
        {"PC3270HI"},
    };
    if (code < 1 || code > 10 || mode < 0 || mode >= drivers[code - 1].modes) return nullptr;
    return names[code - 1][mode];
}

const char* const drivermenu =
    "\r\n"
    "        Select graph driver:\r\n"
    "0. CGA       1. MCGA      2. EGA       3. EGA64     4. EGAMONO\r\n"
    "5. IBM8514   6. HGC       7. ATT400    8. VGA       9. PC3270\r\n"
    "        Enter # of the item or ENTER to detect: ";
const char* const modemenu =
    "\r\n"
    "        Select graph mode:\r\n"
    "0. CGAC0     1. CGAC1     2. CGAC2     3. CGAC3     4. CGAHI\r\n"
    "5. MCGAC0    6. MCGAC1    7. MCGAC2    8. MCGAC3    9. MCGAMED\r\n"
    "A. MCGAHI    B. EGALO     C. EGAHI     D. EGA64LO   E. EGA64HI\r\n"
    "F. EGAMONOHI G. HGCHI     H. ATT400C0  I. ATT400C1  J. ATT400C2\r\n"
    "K. ATT400C3  L. ATT400MED M. ATT400HI  N. VGALO     O. VGAMED\r\n"
    "P. VGAHI     Q. PC3270HI  R. IBM8514LO S. IBM8514HI\r\n"
    "        Enter # of the item or ENTER for default: ";

// Bytes may differ in bit 5 only; the table name's end is the comparison's end.
bool matches(const std::string& argument, const char* name) {
    for (size_t i = 0;; ++i) {
        const auto a = i < argument.size() ? static_cast<uint8_t>(argument[i]) : uint8_t{0};
        const auto n = static_cast<uint8_t>(name[i]);
        if (((a ^ n) & 0xDFU) != 0) return false;
        if (n == 0) return true;
        if (i >= argument.size()) return false;  // past the argument's zero
    }
}

struct outcome {
    std::string console;
    int16_t value = 0;
    const char* mode = nullptr;  // the mode graphics runs in, nullptr for none
    size_t keystaken = 0;
};

// What the run must do. With no display and a named driver the kit may report either
// the missing hardware or the missing mode when both apply, so that case has two
// acceptable outcomes.
std::vector<outcome> model(const std::vector<std::string>& words, const std::vector<uint16_t>& keys,
                           bool present) {
    outcome o;
    size_t next = 0;
    auto key = [&]() -> uint8_t {
        ++o.keystaken;
        const uint16_t k = next < keys.size() ? keys[next++] : keychar::esc;
        return static_cast<uint8_t>(k & 0xFFU);
    };
    int16_t driver = 0;
    int16_t mode = 0;
    if (!words.empty()) {
        if (matches(words[0], "ASK")) {
            o.console += drivermenu;
            for (;;) {
                const uint8_t c = key();
                if (c == keychar::esc) return {o};
                if (c >= '0' && c <= '9') {
                    const driverrule& d = drivers[c - '0'];
                    driver = d.code;
                    mode = d.defaultmode;
                    o.console += std::string(d.name) + "\r\n";
                    break;
                }
                if (c == keychar::enter) {
                    driver = 0;
                    mode = 0;
                    o.console += "DETECT\r\n";
                    break;
                }
            }
            o.console += modemenu;
            for (;;) {
                uint8_t c = key();
                if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
                int row = -1;
                if (c >= '0' && c <= '9') row = c - '0';
                if (c >= 'A' && c <= 'S') row = c - 55;
                if (row >= 0) {
                    mode = modenames[row].mode;
                    o.console += std::string(modenames[row].name) + "\r\n";
                    break;
                }
                if (c == keychar::enter || c == keychar::esc) {
                    o.console += "DEFAULT\r\n";
                    break;
                }
            }
        } else {
            const driverrule* found = nullptr;
            for (const driverrule& d : drivers)
                if (found == nullptr && matches(words[0], d.name)) found = &d;
            if (found == nullptr) {
                o.console += "Bad driver name\r\n";
                o.value = -1;
                return {o};
            }
            driver = found->code;
            mode = found->defaultmode;
        }
    }
    if (words.size() >= 2) {
        const moderule* found = nullptr;
        for (const moderule& m : modenames)
            if (found == nullptr && matches(words[1], m.name)) found = &m;
        if (found == nullptr) {
            o.console += "Bad mode name\r\n";
            o.value = -1;
            return {o};
        }
        mode = found->mode;
    }
    auto failed = [&](int16_t code, const char* message) {
        outcome f = o;
        f.console += std::string(" Graphics System Error: ") + message + "\r\n";
        f.value = code;
        return f;
    };
    const outcome nohardware = failed(-2, "Graphics hardware not detected");
    const outcome nomode = failed(-10, "Invalid graphics mode for selected driver");
    if (driver == 0) {
        if (!present) return {nohardware};
        o.mode = "VGAHI";
        return {o};
    }
    const char* name = kitmodename(driver, mode);
    if (name == nullptr)
        return present ? std::vector<outcome>{nomode} : std::vector<outcome>{nomode, nohardware};
    if (!present) return {nohardware};
    o.mode = name;
    return {o};
}

// ---- The run -------------------------------------------------------------------------

class scriptedkeys final : public platform::keyboard {
public:
    std::vector<uint16_t> keys;
    size_t next = 0;
    size_t taken = 0;

    uint16_t wait() override {
        ++taken;
        return next < keys.size() ? keys[next++] : keychar::esc;
    }
    uint16_t peek() override { return next < keys.size() ? keys[next] : keychar::esc; }
};

class fixedtime final : public platform::timesource {
public:
    timeofday t{};
    void now(timeofday& out) override { out = t; }
    void pause(uint32_t) override {}
};

std::string console;
void capture(uint8_t byte) {
    console.push_back(static_cast<char>(byte));
}

void printescaped(const std::string& text) {
    for (char ch : text) {
        const auto c = static_cast<uint8_t>(ch);
        if (c == '\r')
            std::fputs("\\r", stderr);
        else if (c == '\n')
            std::fputs("\\n\n    ", stderr);
        else if (c >= 32 && c < 127 && c != '\\')
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02X", c);
    }
}

[[noreturn]] void fail(const char* what, const outcome& want, int16_t value) {
    std::fprintf(stderr, "fuzz_run: %s\n  value %d, wanted %d\n  console:\n    ", what, value,
                 want.value);
    printescaped(console);
    std::fputs("\n  wanted:\n    ", stderr);
    printescaped(want.console);
    std::fputs("\n", stderr);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reader in(data, size);
    const uint8_t flags = in.byte();
    const size_t wordcount = flags & 3U;
    const bool present = (flags & 4U) == 0;
    fixedtime clock;
    clock.t.hour = static_cast<uint8_t>(in.byte() % 24);
    clock.t.minute = static_cast<uint8_t>(in.byte() % 60);
    clock.t.second = static_cast<uint8_t>(in.byte() % 60);
    std::vector<std::string> words(wordcount);
    for (std::string& w : words) {
        while (!in.empty()) {
            const uint8_t b = in.byte();
            if (b == 0) break;
            w.push_back(static_cast<char>(b));
        }
    }
    scriptedkeys keys;
    while (!in.empty()) keys.keys.push_back(in.word());

    std::vector<char*> argv;
    std::string name = "testcard";
    argv.push_back(name.data());
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    memdisplay layer;
    layer.present = present;
    layer.quietlooks = 1;  // the clock draws once, then finds a key, as off screen
    console.clear();
    platform::usedisplay(&layer);
    platform::usekeyboard(&keys);
    platform::usetimesource(&clock);
    platform::useconsole(capture);
    const int16_t value = testcardmain(static_cast<int>(argv.size() - 1), argv.data());
    platform::useconsole(nullptr);
    platform::usetimesource(nullptr);
    platform::usekeyboard(nullptr);
    platform::usedisplay(nullptr);

    const std::vector<outcome> wanted = model(words, keys.keys, present);
    const outcome* match = nullptr;
    for (const outcome& w : wanted)
        if (w.value == value && w.console == console) match = &w;
    if (match == nullptr)
        fail("the run's value or console text is not the defined one", wanted.front(), value);
    if (keys.taken != match->keystaken)
        fail("the run took another number of keystrokes", *match, value);
    if (platform::graphicson()) fail("graphics still on at the end", *match, value);
    if (layer.opens != layer.closes) fail("the display was not given back", *match, value);
    if (match->mode == nullptr) {
        if (layer.opens != 0) fail("graphics opened on a run that must not", *match, value);
    } else {
        if (layer.opens != 1 || layer.mode == nullptr)
            fail("graphics not opened exactly once", *match, value);
        if (std::string(layer.mode->name) != match->mode)
            fail("graphics opened in another mode", *match, value);
    }
    return 0;
}
