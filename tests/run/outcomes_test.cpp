// Every way a run can end, through the built executable: the console text, the exit
// status and whether a card was drawn. Standard input is a pipe here, so its bytes are
// the keystrokes; the terminal is the pseudo-terminal tests' business.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "select/console.h"
#include "support/process.h"

namespace {

using selecttest::drivermenu;
using selecttest::modemenu;

// The default, 0 x 0, is also what pngsize returns for data that is not a PNG, so a case whose
// last field is {} expects that no card was written.
struct size {
    uint32_t width = 0, height = 0;
    bool operator==(const size&) const = default;
};

// The size in a PNG's header, or 0 x 0 when there is no PNG.
size pngsize(const std::string& data) {
    // The signature (8 bytes), the first chunk's length and type (4 each) and the two sizes (4
    // each) make 24 bytes. Shorter data, an empty string included, must stop here, or word would
    // read past its end.
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {};
    auto word = [&](size_t at) {
        uint32_t v = 0;
        // PNG numbers have the high byte first: 00 00 02 80 gives 2 << 8 | 0x80 = 640. The cast
        // matters where char is signed: 0x80 would otherwise widen to a negative value and set all
        // the upper bits.
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(data[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

struct outcomecase {
    const char* what;
    std::vector<std::string> words;  // "card.png" stands for a file in the test directory
    // The whole of standard input: after the last byte the run sees its end, and an empty string
    // is the end at once.
    std::string input;
    // Compared with the whole of standard error, so the menus, the echoed choices and the message
    // must come in this order.
    std::string console;
    int status;
    size card;  // 0 x 0: no card written
};

class Outcomes : public testing::Test {
protected:
    void SetUp() override { dir = testsupport::tempdir(); }
    void TearDown() override { testsupport::removetree(dir); }

    void check(const outcomecase& c) {
        // The expectations below do not stop the test, so one run can report several failing
        // cases, each under its name.
        SCOPED_TRACE(c.what);
        // The cases of a test share this path. The file is removed before each run, or a case that
        // draws nothing would find the card of the one before.
        const std::string card = dir + "/card.png";
        std::vector<std::string> args;
        for (const std::string& w : c.words) args.push_back(w == "card.png" ? card : w);
        ::unlink(card.c_str());
        const testsupport::outcome o = testsupport::runtestcard(args, c.input, dir);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.console);
        EXPECT_EQ(o.out, "") << "nothing goes to standard output";
        EXPECT_EQ(pngsize(testsupport::readfile(card)), c.card);
    }

    std::string dir;
};

const std::string notdetected = " Graphics System Error: Graphics hardware not detected\r\n";
const std::string invalidmode =
    " Graphics System Error: Invalid graphics mode for selected driver\r\n";

TEST_F(Outcomes, EveryWayARunEnds) {
    // In "8P" the 8 picks VGA at the driver menu and the P picks VGAHI at the mode menu; "9p"
    // shows that a small letter does as well. A mode word beside ASK wins over the menu: "5s"
    // picks IBM8514HI, but IBM8514LO gives 640 x 480. After DETECT the menu's mode does not count:
    // "\r3" names CGAC3 and still draws 640 x 480.
    const outcomecase cases[] = {
        {"bad driver name", {"XYZ", "--output", "card.png"}, "", "Bad driver name\r\n", 255, {}},
        {"two bad names: only the driver is told", {"XYZ", "ABC", "--output", "card.png"}, "",
         "Bad driver name\r\n", 255, {}},
        {"bad mode name", {"VGA", "XYZ", "--output", "card.png"}, "", "Bad mode name\r\n", 255,
         {}},
        {"ESC at the driver menu", {"ASK", "--output", "card.png"}, "\x1b", drivermenu, 0, {}},
        {"the end of input at the driver menu acts as ESC", {"ASK", "--output", "card.png"}, "",
         drivermenu, 0, {}},
        {"ASK and a bad mode name: both menus first", {"ASK", "nosuch", "--output", "card.png"},
         "8P", drivermenu + "VGA\r\n" + modemenu + "VGAHI\r\nBad mode name\r\n", 255, {}},
        {"no screen to detect", {}, "", notdetected, 254, {}},
        {"no screen for a named driver", {"EGA"}, "", notdetected, 254, {}},
        {"a mode the driver lacks", {"HGC", "VGAHI", "--output", "card.png"}, "", invalidmode,
         246, {}},
        {"a mode number past the driver's last", {"EGA", "ATT400HI", "--output", "card.png"}, "",
         invalidmode, 246, {}},
        {"a key ends the card", {"--output", "card.png"}, "", "", 0, {640, 480}},
        {"a named driver", {"VGA", "--output", "card.png"}, "", "", 0, {640, 480}},
        {"a driver and its mode", {"ega", "egalo", "--output", "card.png"}, "", "", 0, {640, 200}},
        {"the largest mode", {"IBM8514", "IBM8514HI", "--output", "card.png"}, "", "", 0,
         {1024, 768}},
        // VGAHI is mode 2, which the CGA driver has: its third palette mode.
        {"another driver's mode name", {"CGA", "VGAHI", "--output", "card.png"}, "", "", 0,
         {320, 200}},
        {"a third word is ignored", {"VGA", "VGAMED", "nonsense", "--output", "card.png"}, "",
         "", 0, {640, 350}},
        {"the options may stand first", {"--output", "card.png", "HGC"}, "", "", 0, {720, 348}},
        {"the menus from standard input", {"ASK", "--output", "card.png"}, "8P",
         drivermenu + "VGA\r\n" + modemenu + "VGAHI\r\n", 0, {640, 480}},
        {"the end of input at the mode menu acts as ENTER", {"ASK", "--output", "card.png"},
         "6", drivermenu + "HGC\r\n" + modemenu + "DEFAULT\r\n", 0, {720, 348}},
        {"ENTER at the driver menu detects", {"ASK", "--output", "card.png"}, "\r3",
         drivermenu + "DETECT\r\n" + modemenu + "CGAC3\r\n", 0, {640, 480}},
        {"a mode word after the menus", {"ASK", "IBM8514LO", "--output", "card.png"}, "5s",
         drivermenu + "IBM8514\r\n" + modemenu + "IBM8514HI\r\n", 0, {640, 480}},
        {"the menus, then a mode the driver lacks", {"ASK", "--output", "card.png"}, "9p",
         drivermenu + "PC3270\r\n" + modemenu + "VGAHI\r\n" + invalidmode, 246, {}},
    };
    for (const outcomecase& c : cases) check(c);
}

TEST_F(Outcomes, HelpAndVersionAnswerOnStandardOutput) {
    for (const char* word : {"--help", "-h", "--version"}) {
        SCOPED_TRACE(word);
        // Even beside words that would otherwise fail or wait.
        const testsupport::outcome o = testsupport::runtestcard({"ASK", word, "XYZ"});
        EXPECT_EQ(o.status, 0);
        // The menus go to standard error, so an empty one also shows that ASK was not acted on.
        EXPECT_EQ(o.err, "");
        EXPECT_NE(o.out, "");
    }
    const std::string version = testsupport::runtestcard({"--version"}).out;
    // Only the first line is compared, its line end included. Without a line end, npos + 1 wraps
    // to 0, the substring is empty and the comparison fails.
    EXPECT_EQ(version.substr(0, version.find('\n') + 1), "testcard " TESTCARD_VERSION "\n");
}

}  // namespace
