/*
 * Checks the name comparison on its own, then runs the driver and mode selection in-process
 * against tables of expected outcomes. A table row passes through the fixture's check, which loads
 * the scripted keys, clears the two graph globals, calls selection with standard error captured
 * and compares what it returned, stored, wrote and paused for. The keyboard and the clock are
 * replaced for the length of a test, so no real key or delay is involved. The last two tests build
 * their rows in loops, so that each menu key is pressed once per case it has.
 */
#include "select/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/shared.h"
#include "select/console.h"

namespace {

using selecttest::drivermenu;
using selecttest::modemenu;

// The two strings are not interchangeable: a blank in the argument may stand against the end of
// the name, but a blank in the name may not stand against the end of the argument.
struct namecase {
    const char* argument;
    const char* name;
    int16_t result;
};

// Bytes match when they differ in bit 5 (value 32) at most: 'v' is 0x76 and 'V' 0x56. A blank is
// 0x20 and the closing zero 0x00, so they match too, which is why "VGA more" equals "VGA". A tab,
// 0x09, differs from zero in other bits and fails.
TEST(NameCmp, OnlyBitFiveMayDifferAndTheNameDecidesTheEnd) {
    const namecase cases[] = {
        {"VGA", "VGA", 0},
        {"vga", "VGA", 0},
        {"Vga", "VGA", 0},
        {"vGa", "VGA", 0},
        {"ibm8514", "IBM8514", 0},
        {"VG", "VGA", 1},        // ends early: its zero meets a letter
        {"VGAX", "VGA", 1},      // goes on past the name
        {"", "VGA", 1},
        {"ASKX", "ASK", 1},
        {"VGA more", "VGA", 0},  // a blank where the name ends passes as the end
        {"VGA ", "VGA", 0},
        {" VGA", "VGA", 1},
        {"VGA\tmore", "VGA", 1},  // a tab is not a blank
        {"VGA@", "VGA", 1},
        {"VGA\x80", "VGA", 1},
        {"\xD6GA", "VGA", 1},     // V with bit 7 set as well
        // The rule is on bits, not letters: a digit matches the control byte 32 below it.
        {"PC\x13\x12\x17\x10", "PC3270", 0},
        {"EGA\x16\x14", "EGA64", 0},
        {"PC3270", "pc3270", 0},
        {"", "", 0},
        {" ", "", 0},
        {"x", "", 1},
    };
    for (const namecase& c : cases) {
        // Names the row in a failure message, since the loop carries on after a failed
        // expectation.
        SCOPED_TRACE(testing::Message() << '"' << c.argument << "\" against \"" << c.name << '"');
        EXPECT_EQ(namecmp(c.argument, c.name), c.result);
    }
}

TEST(NameCmp, ReadsNothingPastTheArgumentsEnd) {
    // A blank in the name against the argument's end passes the mask; the comparison
    // must stop there rather than read on (the sanitizer build sees an over-read).
    const char argument[3] = {'V', 'G', '\0'};
    // V and G match, then the argument's zero meets the name's blank, a difference of bit 5 alone.
    // The array has exactly three bytes, so going on would read argument[3], outside it.
    EXPECT_EQ(namecmp(argument, "VG A"), 1);
    // Here the blank is the name's last character. The mirrored pair, argument " " against an
    // empty name, gives 0 in the table above.
    EXPECT_EQ(namecmp(argument, "VG "), 1);
}

// One run of selection: the words and keys that go in, then what must come out. The rows are
// filled by position, so a new field has to go into each of them.
struct selectcase {
    const char* what;
    std::vector<std::string> words;
    std::deque<uint16_t> keys;
    int16_t goeson;   // selection's return: 1 to go on, 0 when the run ends here
    int16_t result;   // the run's return value when it ends here
    // Expected graphdriver and graphmode after the run, compared even when the run ends: a bad
    // mode name after VGA still leaves 9 and 2.
    int16_t driver;
    int16_t mode;
    std::string console;
    std::vector<uint32_t> pauses;
};

class Selection : public testing::Test {
protected:
    // The platform layer gets the addresses of this fixture's own members, so TearDown has to
    // withdraw them before the fixture is destroyed.
    void SetUp() override {
        platform::usekeyboard(&keys);
        platform::usetimesource(&clock);
    }
    void TearDown() override {
        platform::usekeyboard(nullptr);
        platform::usetimesource(nullptr);
    }

    // Runs one case from a fresh state. The tests call it repeatedly on the same fixture, so
    // whatever an earlier case left in the script, the pauses or the globals has to be replaced
    // first.
    void check(const selectcase& c) {
        SCOPED_TRACE(c.what);
        keys.script = c.keys;
        keys.waits = 0;
        clock.pauses.clear();
        graphdriver = 0;
        graphmode = 0;
        selecttest::arguments args(c.words);
        // 99 is a marker that no row expects; finding it afterwards shows that selection left the
        // run's value alone.
        int16_t result = 99;
        int16_t goeson = 0;
        std::string written;
        {
            selecttest::console screen;
            goeson = selection(args.argc(), args.argv(), &result);
            // text() gives standard error back before it reads the capture, so it has to come
            // after the call to selection.
            written = screen.text();
        }
        EXPECT_EQ(goeson, c.goeson);
        EXPECT_EQ(result, c.goeson == 0 ? c.result : 99) << "the run's value is set only to end it";
        EXPECT_EQ(graphdriver, c.driver);
        EXPECT_EQ(graphmode, c.mode);
        EXPECT_EQ(written, c.console);
        EXPECT_EQ(clock.pauses, c.pauses);
        // Catches a selection that stops asking too early. One key too many does not show here,
        // because an empty script answers ESC.
        EXPECT_TRUE(keys.script.empty()) << "keys left over: " << keys.script.size();
    }

    selecttest::scriptedkeys keys;
    selecttest::recordedtime clock;
};

using selecttest::keysof;

// No row has keys or pauses: words alone must not open a menu. A driver's number is its menu item
// plus one, as 0 stands for detection, so VGA, item 8, is stored as 9 with its default mode 2. A
// valid second word replaces that default.
TEST_F(Selection, CommandLine) {
    const std::string bad = "Bad driver name\r\n";
    const selectcase cases[] = {
        {"no word detects", {}, {}, 1, 0, 0, 0, "", {}},
        {"upper case", {"VGA"}, {}, 1, 0, 9, 2, "", {}},
        {"lower case", {"vga"}, {}, 1, 0, 9, 2, "", {}},
        {"mixed case", {"Vga"}, {}, 1, 0, 9, 2, "", {}},
        {"first row", {"CGA"}, {}, 1, 0, 1, 1, "", {}},
        {"last row", {"pc3270"}, {}, 1, 0, 10, 0, "", {}},
        {"a default mode of 0", {"HGC"}, {}, 1, 0, 7, 0, "", {}},
        {"EGA is not taken for EGA64", {"EGA64"}, {}, 1, 0, 4, 1, "", {}},
        {"nor EGA64 for EGAMONO", {"egamono"}, {}, 1, 0, 5, 0, "", {}},
        {"too short", {"VG"}, {}, 0, -1, 0, 0, bad, {}},
        {"too long", {"VGAX"}, {}, 0, -1, 0, 0, bad, {}},
        {"empty word", {""}, {}, 0, -1, 0, 0, bad, {}},
        {"ASKX is a driver name, and a bad one", {"ASKX"}, {}, 0, -1, 0, 0, bad, {}},
        {"a quoted word with a blank after the name", {"VGA and more"}, {}, 1, 0, 9, 2, "", {}},
        {"driver and mode", {"ega", "egahi"}, {}, 1, 0, 3, 1, "", {}},
        {"the largest mode", {"IBM8514", "IBM8514HI"}, {}, 1, 0, 6, 1, "", {}},
        {"another driver's mode is taken as it is", {"CGA", "VGAHI"}, {}, 1, 0, 1, 2, "", {}},
        {"a mode of 0 replaces the default", {"VGA", "vgalo"}, {}, 1, 0, 9, 0, "", {}},
        {"a third word is ignored", {"VGA", "VGAMED", "nonsense"}, {}, 1, 0, 9, 1, "", {}},
        {"and a fourth", {"VGA", "VGAMED", "x", "y"}, {}, 1, 0, 9, 1, "", {}},
        {"bad mode", {"VGA", "VGAX"}, {}, 0, -1, 9, 2, "Bad mode name\r\n", {}},
        {"ASK as the second word is a mode name", {"VGA", "ASK"}, {}, 0, -1, 9, 2,
         "Bad mode name\r\n", {}},
        {"two bad names give one message", {"XYZ", "ABC"}, {}, 0, -1, 0, 0, bad, {}},
    };
    for (const selectcase& c : cases) check(c);
}

// In "8P", 8 stores driver 9 and P stores mode 2. Each answer is echoed by name, and one pause of
// 300 ms follows once the mode menu has been answered. ESC at the driver menu ends the run before
// that, hence its empty pause list.
TEST_F(Selection, AskDialogue) {
    const std::string vga = drivermenu + "VGA\r\n" + modemenu;
    const selectcase cases[] = {
        {"both menus", {"ASK"}, keysof("8P"), 1, 0, 9, 2, vga + "VGAHI\r\n", {300}},
        {"lower case word", {"ask"}, keysof("8P"), 1, 0, 9, 2, vga + "VGAHI\r\n", {300}},
        {"mixed case word", {"Ask"}, keysof("8P"), 1, 0, 9, 2, vga + "VGAHI\r\n", {300}},
        {"lower case mode key", {"ASK"}, keysof("8p"), 1, 0, 9, 2, vga + "VGAHI\r\n", {300}},
        {"a mode digit", {"ASK"}, keysof("80"), 1, 0, 9, 0, vga + "CGAC0\r\n", {300}},
        {"the first letter", {"ASK"}, keysof("8a"), 1, 0, 9, 5, vga + "MCGAHI\r\n", {300}},
        {"the last letter", {"ASK"}, keysof("8s"), 1, 0, 9, 1, vga + "IBM8514HI\r\n", {300}},
        {"ESC at the driver menu ends the run", {"ASK"}, keysof("\x1b"), 0, 0, 0, 0,
         drivermenu, {}},
        {"the end of input at the driver menu", {"ASK"}, {}, 0, 0, 0, 0, drivermenu, {}},
        {"ENTER detects, and the mode menu still comes", {"ASK"}, keysof("\r\r"), 1, 0, 0, 0,
         drivermenu + "DETECT\r\n" + modemenu + "DEFAULT\r\n", {300}},
        {"a mode after DETECT is stored", {"ASK"}, keysof("\rS"), 1, 0, 0, 1,
         drivermenu + "DETECT\r\n" + modemenu + "IBM8514HI\r\n", {300}},
        {"ESC at the mode menu is DEFAULT", {"ASK"}, keysof("3\x1b"), 1, 0, 4, 1,
         drivermenu + "EGA64\r\n" + modemenu + "DEFAULT\r\n", {300}},
        {"the end of input at the mode menu", {"ASK"}, keysof("6"), 1, 0, 7, 0,
         drivermenu + "HGC\r\n" + modemenu + "DEFAULT\r\n", {300}},
        {"letters and other keys at the driver menu", {"ASK"}, keysof("aZ!: /\t\x7f\x01" "9q"),
         1, 0, 10, 0, drivermenu + "PC3270\r\n" + modemenu + "PC3270HI\r\n", {300}},
        {"T to Z and other keys at the mode menu", {"ASK"}, keysof("1TUVWXYZtuvwxyz@[`{-\x7f" "e"),
         1, 0, 2, 1, drivermenu + "MCGA\r\n" + modemenu + "EGA64HI\r\n", {300}},
        {"a mode word replaces the menu's mode", {"ASK", "VGALO"}, keysof("8P"), 1, 0, 9, 0,
         vga + "VGAHI\r\n", {300}},
        {"a bad mode word is told after both menus", {"ASK", "nosuch"}, keysof("8P"), 0, -1, 9, 2,
         vga + "VGAHI\r\nBad mode name\r\n", {300}},
        {"ESC before a bad mode word: no message", {"ASK", "nosuch"}, keysof("\x1b"), 0, 0, 0, 0,
         drivermenu, {}},
        {"a third word after ASK is ignored", {"ASK", "VGAMED", "x"}, keysof("8P"), 1, 0, 9, 1,
         vga + "VGAHI\r\n", {300}},
    };
    for (const selectcase& c : cases) check(c);
}

TEST_F(Selection, OnlyTheCharacterCodeOfAKeystrokeCounts) {
    // Keys without a character (cursor keys, F1) give 0 and are ignored, whatever their
    // scan code; a scan code never turns into ESC, ENTER or a digit.
    const std::deque<uint16_t> drivers = {0x4800, 0x3B00, 0x1B00, 0x0D00, 0x3800, 0x0900 | '7'};
    // The second value comes to 0x0100, the scan code of ESC without its character. The last one
    // carries 'r', which picks IBM8514LO.
    const std::deque<uint16_t> modes = {0x5000, 0x011B & 0xFF00, 0x1C00, 0x5000 | 'r'};
    // The keys run on from one menu to the next: '7' closes the first with driver 8, and the rest
    // goes to the second. The expected mode 0 differs from that driver's default of 1, which
    // proves that 'r' was taken.
    std::deque<uint16_t> script = drivers;
    script.insert(script.end(), modes.begin(), modes.end());
    check({"scan codes", {"ASK"}, script, 1, 0, 8, 0,
           drivermenu + "ATT400\r\n" + modemenu + "IBM8514LO\r\n", {300}});
}

TEST_F(Selection, EveryDriverKey) {
    const char* names[] = {"CGA", "MCGA", "EGA", "EGA64", "EGAMONO",
                           "IBM8514", "HGC", "ATT400", "VGA", "PC3270"};
    // Default modes by menu row. ENTER at the mode menu keeps them, so row 8 has to end with
    // driver 9 and mode 2.
    const int16_t defaults[] = {1, 1, 1, 1, 0, 1, 0, 1, 2, 0};
    for (int16_t row = 0; row < 10; ++row) {
        const std::string key(1, static_cast<char>('0' + row));
        check({names[row], {"ASK"}, keysof(key + "\r"), 1, 0, static_cast<int16_t>(row + 1),
               defaults[row], drivermenu + names[row] + "\r\n" + modemenu + "DEFAULT\r\n",
               {300}});
    }
}

// ENTER at the driver menu leaves driver and mode at 0, so a mode other than 0 can come only from
// the key under test.
TEST_F(Selection, EveryModeKey) {
    const char* names[] = {"CGAC0",    "CGAC1",    "CGAC2",     "CGAC3",    "CGAHI",
                           "MCGAC0",   "MCGAC1",   "MCGAC2",    "MCGAC3",   "MCGAMED",
                           "MCGAHI",   "EGALO",    "EGAHI",     "EGA64LO",  "EGA64HI",
                           "EGAMONOHI", "HGCHI",   "ATT400C0",  "ATT400C1", "ATT400C2",
                           "ATT400C3", "ATT400MED", "ATT400HI", "VGALO",    "VGAMED",
                           "VGAHI",    "PC3270HI", "IBM8514LO", "IBM8514HI"};
    // Parallel to the names above. The numbers start again at 0 with each driver, so different
    // keys may store the same mode.
    const int16_t modes[] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 5, 0, 1, 0, 1,
                             0, 0, 0, 1, 2, 3, 4, 5, 0, 1, 2, 0, 0, 1};
    for (int16_t row = 0; row < 29; ++row) {
        // Rows 0 to 9 use the digits and later rows the letters: row 10 gives 'A', row 28 gives
        // 'S'.
        const char key = static_cast<char>(row < 10 ? '0' + row : 'A' + row - 10);
        // A letter is tried in both cases, the small one lying 32 above the capital; a digit has
        // one form only.
        const std::string both = row < 10 ? std::string(1, key) : std::string{key, static_cast<char>(key + 32)};
        for (const char k : both) {
            check({names[row], {"ASK"}, keysof(std::string("\r") + k), 1, 0, 0, modes[row],
                   drivermenu + "DETECT\r\n" + modemenu + names[row] + "\r\n", {300}});
        }
    }
}

}  // namespace
