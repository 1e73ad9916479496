// The off-screen layer and the display options, through the built executable.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/options.h"
#include "support/process.h"

namespace {

using testsupport::runtestcard;

struct decoded {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourtype = 0;
    std::vector<png_color> palette;
    png_uint_32 xppu = 0, yppu = 0;
    std::vector<std::vector<uint8_t>> rows;  // one colour number per byte
};

decoded decode(const std::string& path) {
    decoded d;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return d;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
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
    if (png_get_PLTE(png, info, &pal, &n) != 0) d.palette.assign(pal, pal + n);
    int unit = 0;
    png_get_pHYs(png, info, &d.xppu, &d.yppu, &unit);
    png_set_packing(png);
    png_read_update_info(png, info);
    d.rows.assign(d.height, std::vector<uint8_t>(png_get_rowbytes(png, info)));
    for (auto& r : d.rows) png_read_row(png, r.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    d.ok = true;
    return d;
}

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::tempdir(); }
    void TearDown() override { testsupport::removetree(dir); }
    // Files in dir other than the ones named: a temporary file left behind shows here.
    std::vector<std::string> strays(const std::vector<std::string>& expected) {
        std::vector<std::string> s;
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
    EXPECT_EQ(d.rows[1][1], 8);          // background
    EXPECT_EQ(d.rows[0][5], 15);         // border
    EXPECT_EQ(d.rows[240][330], 15);     // inside the disc
    // A new file gets what the umask allows.
    struct stat st {};
    ASSERT_EQ(::stat((dir + "/card.png").c_str(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_TRUE(strays({"card.png"}).empty());
    if (std::system("command -v pngcheck >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("pngcheck -q " + dir + "/card.png").c_str()), 0);
    }
}

TEST_F(OutputTest, OptionsMayStandAnywhereAndTakeEitherForm) {
    const auto a = runtestcard({"--output=" + dir + "/a.png", "VGA", "--time", "01:02:03"});
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_TRUE(strays({"a.png"}).empty());
    // After "--" a word that looks like an option is the driver name, and a bad one.
    const auto b = runtestcard({"--time=01:02:03", "--", "--output"}, "", dir);
    EXPECT_EQ(b.status, 255);
    EXPECT_EQ(b.err, "Bad driver name\r\n");
}

TEST_F(OutputTest, StandardOutputGetsThePng) {
    const auto r = runtestcard({"--output", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.out.size(), 8u);
    EXPECT_EQ(r.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    testsupport::writefile(dir + "/out.png", r.out);
    const decoded d = decode(dir + "/out.png");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 640u);
}

TEST(Run, NoDisplayGivesTheErrorReport) {
    const auto r = runtestcard({});
    EXPECT_EQ(r.status, 254);
    EXPECT_EQ(r.err, " Graphics System Error: Graphics hardware not detected\r\n");
    EXPECT_EQ(r.out, "");
}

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
    };
    for (const auto& c : cases) {
        const auto r = runtestcard(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

TEST(Run, HelpAndVersionAnswerOnStandardOutput) {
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
    EXPECT_EQ(testsupport::readfile(TESTCARD_SOURCE_DIR "/LICENSE").substr(0, 12),
              "MIT License\n");
}

TEST(Options, TakenOutWhereverTheyStand) {
    std::vector<std::string> words = {"testcard", "--window", "EGA", "--time", "23:59:58",
                                      "--output=x.png", "EGAHI", "--", "--window", "extra"};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    platform::options o;
    std::string message;
    ASSERT_TRUE(platform::takeoptions(argc, argv.data(), o, message));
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
    EXPECT_TRUE(o.help);
    EXPECT_EQ(o.output, "y.png");
    EXPECT_EQ(o.time.second, 3);
}

}  // namespace
