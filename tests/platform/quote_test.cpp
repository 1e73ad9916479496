// Words as messages quote them: what a terminal would act on comes out as an escape, and
// the quoted form reads back in a shell as the same bytes.
#include "platform/quote.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/process.h"

namespace {

TEST(Quoted, EscapesWhatATerminalWouldActOn) {
    const struct {
        std::string word, shown;
    } cases[] = {
        {"card.png", "'card.png'"},
        {"", "''"},
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"'", "\\'"},
        {"--\x1b]0;PWNED\a", "'--'$'\\033'']0;PWNED'$'\\a'"},
        {"\t\n\r\v\f\b", "$'\\t\\n\\r\\v\\f\\b'"},
        {std::string("a\0b", 3), "'a'$'\\000''b'"},
        {"\x7f", "$'\\177'"},
        {"gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x96\xa5", "'gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x96\xa5'"},
        // The C1 controls (CSI as U+009B), a lone continuation byte, a cut-short
        // character, an overlong form and a surrogate: escaped byte by byte.
        {"\xc2\x9b" "2J", "$'\\302\\233''2J'"},
        {"\x80", "$'\\200'"},
        {"\xe2\x82", "$'\\342\\202'"},
        {"\xc0\xaf", "$'\\300\\257'"},
        {"\xed\xa0\x80", "$'\\355\\240\\200'"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::quoted(c.word), c.shown) << c.shown;
}

TEST(Quoted, AShellReadsItBackAsTheSameBytes) {
    if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bash";
    const std::string dir = testsupport::tempdir();
    std::string word;
    for (int b = 1; b < 256; ++b) word += static_cast<char>(b);
    word += "it's \xc3\xa9";
    const std::string script = dir + "/echo.sh";
    testsupport::writefile(script, "printf '%s' " + platform::quoted(word) + " >" + dir + "/out\n");
    EXPECT_EQ(std::system(("bash " + script).c_str()), 0);
    EXPECT_EQ(testsupport::readfile(dir + "/out"), word);
    testsupport::removetree(dir);
}

}  // namespace
