// When the watchdog gives up on a display: after `answerlimit` of one stretch of calls,
// never for stretches that end in time, and not for the time the process spent stopped.
#include "platform/watchdog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::answerclock;
using platform::answerlimit;

struct look {
    int64_t at;
    uint64_t stretch;
};

// The looks of a watchdog every `gap` ms from `from` to `to` (excluded), all at `stretch`.
void looks(std::vector<look>& into, int64_t from, int64_t to, int64_t gap, uint64_t stretch) {
    for (int64_t t = from; t < to; t += gap) into.push_back({t, stretch});
}

// The time of the first look that gives up, or -1.
int64_t givesup(const std::vector<look>& seq) {
    answerclock clock;
    for (const look& l : seq)
        if (clock.look(l.at, l.stretch)) return l.at;
    return -1;
}

TEST(AnswerClock, GivesUpOnOneStretchAfterTheLimitAndNotBefore) {
    std::vector<look> seq;
    looks(seq, 0, 60'000, answerclock::step, 7);
    // Counted from the first look that saw the stretch.
    EXPECT_EQ(givesup(seq), answerlimit);
}

TEST(AnswerClock, StretchesThatEndInTimeAreNeverGivenUpOn) {
    std::vector<look> seq;
    // A new stretch at every look: the waits of a display that answers.
    for (int64_t t = 0; t < 120'000; t += answerclock::step)
        seq.push_back({t, static_cast<uint64_t>(t / answerclock::step + 1)});
    EXPECT_EQ(givesup(seq), -1);
    // Nine seconds of one stretch, a look with none going on, nine more of the same
    // number: the second is a stretch of its own.
    seq.clear();
    looks(seq, 0, 9'000, answerclock::step, 3);
    seq.push_back({9'000, 0});
    looks(seq, 9'250, 18'250, answerclock::step, 3);
    EXPECT_EQ(givesup(seq), -1);
}

TEST(AnswerClock, TimeStoppedCountsAsOneLongStepAtMost) {
    // Looks every 250 ms from 0 to 1,750, then one gap, then looks every 250 ms again.
    struct gapcase {
        const char* what;
        int64_t gap;
        int64_t want;  // when it gives up: 10 s of looks, the gap counted as 1 s at most
    };
    const gapcase cases[] = {
        {"a minute's stop", 60'000, 69'000},
        {"a day's stop", 86'400'000, 86'409'000},
        {"a look a second late", 1'000, 10'000},
    };
    ASSERT_EQ(answerlimit, 10'000);
    ASSERT_EQ(answerclock::longeststep, 1'000);
    for (const gapcase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<look> seq;
        looks(seq, 0, 2'000, answerclock::step, 9);
        const int64_t back = 1'750 + c.gap;
        looks(seq, back, back + 60'000, answerclock::step, 9);
        EXPECT_EQ(givesup(seq), c.want);
    }
}

TEST(AnswerClock, AWatchdogThatRunsLateStillGivesUp) {
    // A busy machine wakes the watchdog every 1.5 s: each look counts 1 s, so the
    // stretch is given up on later than 10 s, but it is given up on.
    std::vector<look> seq;
    looks(seq, 0, 60'000, 1'500, 4);
    EXPECT_EQ(givesup(seq), 15'000);
}

}  // namespace
