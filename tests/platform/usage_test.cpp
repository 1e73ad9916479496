// The help text and the manual page against the tables they describe: every mode with
// its size and colours, the default modes, the menu keys.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/cardsize.h"
#include "platform/drivers.h"
#include "platform/options.h"
#include "select/selection.h"
#include "select/tables.h"
#include "support/process.h"

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// What a text says of a mode: the words after its name on the line that has the name as
// a word of its own.
std::vector<std::string> described(const std::string& text, const std::string& name) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = words(line);
        for (size_t i = 0; i < w.size(); ++i)
            if (w[i] == name) return {w.begin() + static_cast<std::ptrdiff_t>(i) + 1, w.end()};
    }
    return {};
}

bool isdefault(const platform::adapter& a, const platform::modeinfo& m) {
    for (const driverrow& row : drivertable)
        if (row.driver == a.code) return row.defaultmode == m.mode;
    return false;
}

// The menu key of a mode name, as the mode menu shows it.
std::string modekey(const char* name) {
    for (int row = 0; row < 29; ++row)
        if (std::string(modetable[row].name) == name)
            return std::string(1, static_cast<char>(row < 10 ? '0' + row : 'A' + row - 10));
    return "?";
}

std::vector<std::string> expected(const platform::adapter& a, const platform::modeinfo& m) {
    std::vector<std::string> w = {std::to_string(m.width), "x", std::to_string(m.height),
                                  std::to_string(m.colours), "colours"};
    if (isdefault(a, m)) w.push_back("(default)");
    return w;
}

TEST(Usage, ListsEveryModeWithItsSizeColoursAndDefault) {
    const std::string text = platform::usagetext(defaultmodeof);
    for (const platform::adapter& a : platform::adapters()) {
        for (const platform::modeinfo& m : a.modes) {
            SCOPED_TRACE(m.name);
            EXPECT_EQ(described(text, m.name), expected(a, m));
        }
    }
}

// Runs of blanks (line ends and roff's line breaks included) as one space.
std::string flowed(const std::string& text) {
    std::string out;
    for (const std::string& w : words(text)) out += (out.empty() ? "" : " ") + w;
    return out;
}

TEST(Usage, TheHelpAndTheManualPageNameTheSizeRange) {
    const std::string range = flowed(platform::sizerange);
    EXPECT_NE(flowed(platform::usagetext(defaultmodeof)).find(range), std::string::npos);
    const std::string page = testsupport::readfile(TESTCARD_SOURCE_DIR "/docs/testcard.1");
    EXPECT_NE(flowed(page).find(range), std::string::npos);
}

TEST(Usage, TheManualPageAgreesWithTheTables) {
    const std::string page = testsupport::readfile(TESTCARD_SOURCE_DIR "/docs/testcard.1");
    ASSERT_FALSE(page.empty());
    for (const platform::adapter& a : platform::adapters()) {
        for (const platform::modeinfo& m : a.modes) {
            SCOPED_TRACE(m.name);
            EXPECT_EQ(described(page, m.name), expected(a, m));
            // The key in brackets before the name.
            EXPECT_NE(page.find("[" + modekey(m.name) + "] " + m.name), std::string::npos);
        }
        // The driver's menu digit before its name.
        const std::string digit(1, static_cast<char>('0' + a.code - 1));
        EXPECT_NE(page.find("\n" + digit + " " + a.name + " "), std::string::npos) << a.name;
    }
    EXPECT_NE(page.find("\"testcard " TESTCARD_VERSION "\""), std::string::npos)
        << "the page's header names another version";
}

}  // namespace
