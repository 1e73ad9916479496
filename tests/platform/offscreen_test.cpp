// The off-screen layer and the display options, through the built executable.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/options.h"
#include "support/process.h"

namespace {

using testsupport::runtestcard;

// ok becomes true only once the whole file has been read, so the other fields mean nothing until
// it has been checked.
struct decoded {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourtype = 0;
    std::vector<png_color> palette;
    png_uint_32 xppu = 0, yppu = 0;
    std::vector<std::vector<uint8_t>> rows;  // one colour number per byte
};

// Reads the PNG with libpng and keeps the stored colour numbers instead of turning them into RGB,
// so tests can compare pixels with the kit's colours directly. A file that cannot be opened gives
// the default result, with ok false.
decoded decode(const std::string& path) {
    decoded d;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return d;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handlers were given, so libpng reports a bad file by jumping back here. The jump
    // point has to be set before the first read, and this branch must release both the libpng
    // structures and the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        d.ok = false;
        return d;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    d.width = png_get_image_width(png, info);
    d.height = png_get_image_height(png, info);
    d.depth = png_get_bit_depth(png, info);
    d.colourtype = png_get_color_type(png, info);
    png_colorp pal = nullptr;
    int n = 0;
    // pal points into memory that info owns, so the entries are copied before the structures are
    // destroyed.
    if (png_get_PLTE(png, info, &pal, &n) != 0) d.palette.assign(pal, pal + n);
    int unit = 0;
    png_get_pHYs(png, info, &d.xppu, &d.yppu, &unit);
    // Unpacks pixels of fewer than 8 bits to one byte each without scaling them, so a 4-bit 15
    // stays 15. depth was taken before this and still tells what the file holds.
    png_set_packing(png);
    // Has to come after png_set_packing and before png_get_rowbytes. Without it the row size would
    // be the packed one, 320 bytes for 640 pixels of 4 bits, while the rows are read unpacked.
    png_read_update_info(png, info);
    d.rows.assign(d.height, std::vector<uint8_t>(png_get_rowbytes(png, info)));
    // A single pass over the rows, which is enough for an image that is not interlaced.
    for (auto& r : d.rows) png_read_row(png, r.data(), nullptr);
    // Reads on to the end of the file, so damage after the last row also ends at the jump point
    // and not in ok.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    d.ok = true;
    return d;
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty directory of its
// own, and strays sees only what that test left behind.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::tempdir(); }
    void TearDown() override { testsupport::removetree(dir); }
    // Files in dir other than the ones named: a temporary file left behind shows here.
    std::vector<std::string> strays(const std::vector<std::string>& expected) {
        std::vector<std::string> s;
        // Looks at the top level only: a subdirectory would be listed by its name, not searched.
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename();
            if (std::find(expected.begin(), expected.end(), name) == expected.end())
                s.push_back(name);
        }
        return s;
    }
    std::string dir;
};

TEST_F(OutputTest, WritesTheDetectedCardAsAPalettePng) {
    // No driver is named, so the program detects one, and the checks below are those of VGA's 640
    // x 480 mode: 16 colours, hence 4 bits a pixel and 16 palette entries.
    const auto r = runtestcard({"--output", dir + "/card.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    const decoded d = decode(dir + "/card.png");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 640u);
    EXPECT_EQ(d.height, 480u);
    EXPECT_EQ(d.depth, 4);
    EXPECT_EQ(d.colourtype, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(d.palette.size(), 16u);
    EXPECT_EQ(d.palette[8].red, 0x55);   // dark grey
    EXPECT_EQ(d.palette[15].green, 0xFF);
    EXPECT_EQ(d.xppu, d.yppu);           // square pixels
    // rows is indexed by y first, then x, so [240][330] below is the pixel ten columns right of
    // the middle.
    EXPECT_EQ(d.rows[1][1], 8);          // background
    EXPECT_EQ(d.rows[0][5], 15);         // border
    EXPECT_EQ(d.rows[240][330], 15);     // inside the disc
    // A new file gets what the umask allows.
    struct stat st {};
    ASSERT_EQ(::stat((dir + "/card.png").c_str(), &st), 0);
    // umask can only be read by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the file should have mode 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_TRUE(strays({"card.png"}).empty());
    // The outside check runs only where pngcheck is installed; elsewhere the test stands on the
    // checks above.
    if (std::system("command -v pngcheck >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("pngcheck -q " + dir + "/card.png").c_str()), 0);
    }
}

TEST_F(OutputTest, OptionsMayStandAnywhereAndTakeEitherForm) {
    // One option has its value after an equals sign, the other in the next word, and the driver
    // name stands between them.
    const auto a = runtestcard({"--output=" + dir + "/a.png", "VGA", "--time", "01:02:03"});
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_TRUE(strays({"a.png"}).empty());
    // After "--" a word that looks like an option is the driver name, and a bad one.
    const auto b = runtestcard({"--time=01:02:03", "--", "--output"}, "", dir);
    // The status tells the two kinds of refusal apart: a bad option would end with 2, while here
    // the word got past the option parser and was refused as a driver name.
    EXPECT_EQ(b.status, 255);
    EXPECT_EQ(b.err, "Bad driver name\r\n");
}

TEST_F(OutputTest, StandardOutputGetsThePng) {
    const auto r = runtestcard({"--output", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.out.size(), 8u);
    // The eight bytes that open every PNG. Anything printed ahead of the picture would push them
    // out of place.
    EXPECT_EQ(r.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // decode wants a path, so the captured bytes go through a file. This also shows that they make
    // up a complete PNG and not just a good start.
    testsupport::writefile(dir + "/out.png", r.out);
    const decoded d = decode(dir + "/out.png");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 640u);
}

// A mode given its own size is drawn exactly as a mode of that size: the PNGs are the
// same, byte for byte (same palette, square pixels in both).
TEST_F(OutputTest, AModeAtItsOwnSizeIsTheSameCard) {
    struct {
        std::vector<std::string> sized, own;
    } cases[] = {
        {{"VGA", "VGAHI", "--size", "640x480"}, {"VGA", "VGAHI"}},
        {{"IBM8514", "IBM8514HI", "--size", "1024x768"}, {"IBM8514", "IBM8514HI"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> a = c.sized, b = c.own;
        // The time is fixed because the card shows a clock, and two runs a second apart would
        // differ. --output comes last so that the path added next becomes its value.
        for (auto* v : {&a, &b}) v->insert(v->end(), {"--time", "12:34:56", "--output"});
        a.push_back(dir + "/sized.png");
        b.push_back(dir + "/own.png");
        ASSERT_EQ(runtestcard(a).status, 0);
        ASSERT_EQ(runtestcard(b).status, 0);
        const std::string sized = testsupport::readfile(dir + "/sized.png");
        // Two files that both read as empty would compare equal, so one of them is checked first.
        EXPECT_FALSE(sized.empty());
        // Compared inside EXPECT_TRUE so that a mismatch prints the mode's name and not two binary
        // files.
        EXPECT_TRUE(sized == testsupport::readfile(dir + "/own.png")) << c.own[1];
    }
}

// Past the limit of the card's arithmetic the PNG is still the size asked for: 7680 x 4320
// is the 3840 x 2160 card with every pixel a 2 x 2 block; 7681 x 4321 the same with a
// black column and row after it.
TEST_F(OutputTest, PastTheLimitTheCardIsDrawnInBlocks) {
    // Every size is drawn with the same driver and the same fixed time, so the pictures may differ
    // only in what the size changes.
    const auto write = [&](const std::string& size) {
        const std::string path = dir + "/" + size + ".png";
        const auto r = runtestcard({"IBM8514", "--size", size, "--time", "12:34:56", "--output", path});
        EXPECT_EQ(r.status, 0) << r.err;
        return decode(path);
    };
    const decoded small = write("3840x2160");
    ASSERT_TRUE(small.ok);
    for (const auto& [size, w, h] : {std::tuple{"7680x4320", 7680u, 4320u},
                                     {"7681x4321", 7681u, 4321u}}) {
        SCOPED_TRACE(size);
        const decoded big = write(size);
        ASSERT_TRUE(big.ok);
        ASSERT_EQ(big.width, w);
        ASSERT_EQ(big.height, h);
        EXPECT_EQ(big.xppu, big.yppu);
        // Mismatches are counted and checked once, since the picture has over 33 million pixels
        // and a check on each could print as many failures.
        long wrong = 0;
        for (png_uint_32 y = 0; y < h; ++y)
            for (png_uint_32 x = 0; x < w; ++x) {
                // Halving the coordinates finds the source pixel of a block: (7679, 4319) comes
                // from (3839, 2159) of the small card. Column 7680 and row 4320 exist only in the
                // larger picture and must be 0.
                const uint8_t want = x < 7680 && y < 4320 ? small.rows[y / 2][x / 2] : 0;
                wrong += big.rows[y][x] != want ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// With no --output the program needs a real display. The text after the prefix is the kit's
// message for -2, and the status is 254, not the 2 of a bad option.
TEST(Run, NoDisplayGivesTheErrorReport) {
    const auto r = runtestcard({});
    EXPECT_EQ(r.status, 254);
    EXPECT_EQ(r.err, " Graphics System Error: Graphics hardware not detected\r\n");
    EXPECT_EQ(r.out, "");
}

// The options are judged in order and the first bad one is reported, so --bogus=1 wins over the
// --help after it. Short options may be run together: in -hx the h is accepted and the x refused.
// In the escaped messages the bytes appear in octal, 0x1b as 033 and 0xff as 377.
TEST(Run, BadOptionsEndWithStatus2AndOneLine) {
    struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "testcard: unknown option '--bogus' (see 'testcard --help')\n"},
        {{"VGA", "-x"}, "testcard: unknown option '-x' (see 'testcard --help')\n"},
        {{"--output"}, "testcard: option '--output' needs a value (see 'testcard --help')\n"},
        {{"--output="},
         "testcard: option '--output' needs a file name (see 'testcard --help')\n"},
        {{"--time", "24:00:00"},
         "testcard: bad time '24:00:00' for '--time', expected HH:MM:SS (see 'testcard "
         "--help')\n"},
        {{"--time=1:02:03"},
         "testcard: bad time '1:02:03' for '--time', expected HH:MM:SS (see 'testcard "
         "--help')\n"},
        {{"--window=yes"}, "testcard: option '--window' takes no value (see 'testcard --help')\n"},
        {{"--monitor", "0"},
         "testcard: bad monitor number '0' for '--monitor', expected 1, 2, ... (see 'testcard "
         "--help')\n"},
        // Abbreviations are named in full; a value given to an option that takes none.
        {{"--out"}, "testcard: option '--output' needs a value (see 'testcard --help')\n"},
        {{"--mon=x"},
         "testcard: bad monitor number 'x' for '--monitor', expected 1, 2, ... (see 'testcard "
         "--help')\n"},
        {{"--help=1"}, "testcard: option '--help' takes no value (see 'testcard --help')\n"},
        {{"--bogus=1", "--help"},
         "testcard: unknown option '--bogus=1' (see 'testcard --help')\n"},
        {{"-hx"}, "testcard: unknown option '-x' (see 'testcard --help')\n"},
        // Bytes a terminal would act on come out as escapes, never raw.
        {{"--\x1b]0;PWNED\a"},
         "testcard: unknown option '--'$'\\033'']0;PWNED'$'\\a' (see 'testcard --help')\n"},
        {{"--time", "\x1b[2J\xff"},
         "testcard: bad time $'\\033''[2J'$'\\377' for '--time', expected HH:MM:SS (see "
         "'testcard --help')\n"},
        // Options that cannot go together, and the display options' own values.
        {{"--native", "--output", "x.png"},
         "testcard: '--native' measures a screen, and '--output' has none: give the size with "
         "'--size WxH' (see 'testcard --help')\n"},
        {{"--output=-", "VGA", "--native"},
         "testcard: '--native' measures a screen, and '--output' has none: give the size with "
         "'--size WxH' (see 'testcard --help')\n"},
        {{"--native", "--size", "800x600"},
         "testcard: '--native' and '--size' cannot go together (see 'testcard --help')\n"},
        {{"--scale", "crisp"},
         "testcard: bad scale 'crisp' for '--scale', expected fit or integer (see 'testcard "
         "--help')\n"},
        {{"--scale"}, "testcard: option '--scale' needs a value (see 'testcard --help')\n"},
        {{"--native=1"}, "testcard: option '--native' takes no value (see 'testcard --help')\n"},
    };
    for (const auto& c : cases) {
        const auto r = runtestcard(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        // The whole of stderr is compared, so a second line or a missing newline fails too.
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

// Every bad size is refused before anything is drawn, with one line naming the range.
TEST(Run, BadSizesEndWithStatus2AndOneLine) {
    const std::string range =
        "expected WIDTHxHEIGHT from 218x180 to 16384x16384, neither side more than 8 times the "
        "other (see 'testcard --help')\n";
    // Several of these miss a limit by one: 217 and 179 are below the least width and height,
    // 16385 is above the greatest, 1441 is more than 8 * 180 = 1440, and 16384 is more than 8 *
    // 2047 = 16376. The others break the form, with a sign, a space, a capital X, an exponent or a
    // digit that is not ASCII. Leading zeros are not refused as such, since 00218x00180 is taken
    // elsewhere, but the nine digits of 000000640 are.
    const char* words[] = {"0x0",      "99999x10", "640",     "640x",    "x480",     "-640x480",
                           "64x48e",   "1e3x1e3",  "640X480", " 640x480", "640x480 ", "+640x480",
                           "640x-480", "217x180",  "218x179", "16385x16384", "16384x2047",
                           "1441x180", "0640x0480x", "000000640x480", "6４0x480", ""};
    const std::string dir = testsupport::tempdir();
    for (const char* w : words) {
        SCOPED_TRACE(w);
        // Each word is tried in both forms of the option, once with a file as the output and once
        // with standard output, where --output comes before the bad size.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--size", w, "--output", "x.png"},
              std::vector<std::string>{"--output=-", "--size=" + std::string(w)}}) {
            // The program runs in dir, so the relative x.png would appear there, where the last
            // check looks for it.
            const auto r = runtestcard(args, "", dir);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, "testcard: bad size '" + std::string(w) + "' for '--size', " + range);
            EXPECT_EQ(r.out, "") << "nothing drawn";
            EXPECT_TRUE(testsupport::readfile(dir + "/x.png").empty()) << "nothing drawn";
        }
    }
    testsupport::removetree(dir);
    // The two ends of the range are taken.
    for (const char* w : {"218x180", "16384x2048"}) {
        const std::string path = testsupport::tempdir();
        const auto r = runtestcard({"--size", w, "--output", path + "/c.png"});
        EXPECT_EQ(r.status, 0) << w << ": " << r.err;
        testsupport::removetree(path);
    }
}

TEST(Run, HelpAndVersionAnswerOnStandardOutput) {
    // A driver name is given as well, and help still answers with status 0 instead of trying to
    // draw.
    const auto h = runtestcard({"VGA", "--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("Usage: testcard"), std::string::npos);
    EXPECT_EQ(h.err, "");
    const auto v = runtestcard({"--version"});
    EXPECT_EQ(v.status, 0);
    // The GNU form: the name and version, then the copyright and the licence, which is
    // the one in LICENSE.
    EXPECT_EQ(v.out.substr(0, v.out.find('\n') + 1),
              std::string("testcard ") + TESTCARD_VERSION + "\n");
    EXPECT_NE(v.out.find("\nCopyright (C) 2026 the testcard developers.\nLicense MIT: "),
              std::string::npos)
        << v.out;
    // The first 12 characters are the heading line with its newline, so the licence that --version
    // names is held to the file itself.
    EXPECT_EQ(testsupport::readfile(TESTCARD_SOURCE_DIR "/LICENSE").substr(0, 12),
              "MIT License\n");
}

TEST(Options, TakenOutWhereverTheyStand) {
    std::vector<std::string> words = {"testcard", "--window", "EGA", "--time", "23:59:58",
                                      "--output=x.png", "EGAHI", "--", "--window", "extra"};
    // The pointers lead into the strings of words, which must stay alive and unchanged as long as
    // argv is used. The null at the end is what main's own argv has, and argc does not count it.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    platform::options o;
    std::string message;
    ASSERT_TRUE(platform::takeoptions(argc, argv.data(), o, message));
    // Of the ten words five go: --window, --time and its value, --output=x.png and the first "--".
    // The null must move up with the words that stay, so it is looked for at argv[5].
    ASSERT_EQ(argc, 5);
    EXPECT_STREQ(argv[1], "EGA");
    EXPECT_STREQ(argv[2], "EGAHI");
    EXPECT_STREQ(argv[3], "--window");  // after "--": a word of the program
    EXPECT_STREQ(argv[4], "extra");
    EXPECT_EQ(argv[5], nullptr);
    EXPECT_TRUE(o.window);
    EXPECT_TRUE(o.hasoutput);
    EXPECT_EQ(o.output, "x.png");
    EXPECT_TRUE(o.hastime);
    EXPECT_EQ(o.time.hour, 23);
    EXPECT_EQ(o.time.minute, 59);
    EXPECT_EQ(o.time.second, 58);
}

// A beginning is enough when it fits a single option, with or without a value after an equals
// sign. Eleven words go in and six are taken out, the first "--" among them.
TEST(Options, LongOptionsMayBeAbbreviatedAndTheWordsKeepTheirOrder) {
    std::vector<std::string> words = {"testcard", "ASK",          "--win", "--ti", "01:02:03",
                                      "-",        "--out=y.png",  "-h",    "--",   "--", "x"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    platform::options o;
    std::string message;
    ASSERT_TRUE(platform::takeoptions(argc, argv.data(), o, message)) << message;
    ASSERT_EQ(argc, 5);
    EXPECT_STREQ(argv[1], "ASK");
    EXPECT_STREQ(argv[2], "-");   // a lone dash is a word, not an option
    EXPECT_STREQ(argv[3], "--");  // the second "--" is a word of the program
    EXPECT_STREQ(argv[4], "x");
    EXPECT_EQ(argv[5], nullptr);
    EXPECT_TRUE(o.window);
    // Asking for help is only recorded, not acted on: the call still succeeds and the words after
    // -h are handled as usual.
    EXPECT_TRUE(o.help);
    EXPECT_EQ(o.output, "y.png");
    EXPECT_EQ(o.time.second, 3);
}

// An option that is absent leaves its value at the default, so the flags are needed to tell
// "--sc=fit" from no --scale at all: scale is fit in both. When --scale is given twice the last
// one counts, and integer followed by fit gives fit.
TEST(Options, SizeNativeAndScale) {
    struct {
        std::vector<std::string> words;
        bool hassize;
        int32_t width, height;
        bool native;
        bool hasscale;  // a page without --scale or --size draws at its own size
        platform::scaling scale;
    } cases[] = {
        {{"--size", "1920x1080"}, true, 1920, 1080, false, false, platform::scaling::fit},
        {{"--size=00218x00180", "--scale=integer"}, true, 218, 180, false, true,
         platform::scaling::integer},
        {{"--native", "--scale", "integer", "--scale", "fit"}, false, 0, 0, true, true,
         platform::scaling::fit},
        {{"EGA", "--scale", "integer"}, false, 0, 0, false, true, platform::scaling::integer},
        {{"EGA", "--sc=fit"}, false, 0, 0, false, true, platform::scaling::fit},
        {{"EGA"}, false, 0, 0, false, false, platform::scaling::fit},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = {"testcard"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(words.size());
        platform::options o;
        std::string message;
        // takeoptions is called directly, so the pair --native and --scale is judged by the parser
        // alone, with no screen to measure.
        ASSERT_TRUE(platform::takeoptions(argc, argv.data(), o, message)) << message;
        EXPECT_EQ(o.hassize, c.hassize);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_EQ(o.native, c.native);
        EXPECT_EQ(o.hasscale, c.hasscale);
        EXPECT_EQ(o.scale, c.scale);
    }
}

}  // namespace
