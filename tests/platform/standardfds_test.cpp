// Runs started with standard descriptors closed or full: what was lost is reported, and
// nothing the run opens takes a standard descriptor's number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "select/console.h"
#include "support/child.h"

namespace {

using testsupport::conditions;

TEST(StandardDescriptors, LostOutputIsReportedAndClosedOnesStayClosed) {
    conditions full;
    full.stdoutfile = "/dev/full";
    conditions noout;
    noout.closestdout = true;
    conditions noin;
    noin.closestdin = true;
    const struct {
        const char* what;
        std::vector<std::string> args;
        conditions when;
        int status;
        std::string err;
    } cases[] = {
        {"help to a full disk", {"--help"}, full, 1,
         "testcard: write error: No space left on device\n"},
        {"version to a full disk", {"--version"}, full, 1,
         "testcard: write error: No space left on device\n"},
        {"help with standard output closed", {"-h"}, noout, 1,
         "testcard: write error: Bad file descriptor\n"},
        {"version with standard output closed", {"--version"}, noout, 1,
         "testcard: write error: Bad file descriptor\n"},
        {"the card to standard output, closed", {"--output", "-"}, noout, 1,
         "testcard: cannot write '-': Bad file descriptor\n"},
        {"the card to /dev/stdout, closed", {"--output", "/dev/stdout"}, noout, 1,
         "testcard: cannot write '/dev/stdout': No such file or directory\n"},
        // Standard input closed reads as its end: the driver menu acts as on ESC.
        {"the menus with standard input closed", {"ASK", "--output", "-"}, noin, 0,
         selecttest::drivermenu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::childrun r = testsupport::runchild(c.args, c.when);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
