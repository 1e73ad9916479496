// When the watchdog gives up on a display: once one stretch of calls has lasted
// `answerlimit`, never for stretches that end in time, and not for the time the process
// spent stopped.
#include "platform/watchdog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::answerclock;
using platform::answerlimit;

struct interval {
    int64_t from, to;  // [from, to)
};

// What the watchdog's world does: the stretches of calls (numbered 1, 2, ... in order),
// the stops of the process (the continue's handler runs `handlerlate` ms after each),
// and how late the thread wakes after each sleep.
struct world {
    std::vector<interval> stretches{};
    std::vector<interval> stops{};
    int64_t handlerlate = 0;
    int64_t wakelate = 0;
};

// Runs the watchdog over the world from 0 to `end`: the time it gives up, or -1.
int64_t givesup(const world& w, int64_t end) {
    answerclock clock;
    int64_t t = 0;
    while (t < end) {
        uint64_t stretch = 0;
        int64_t began = 0;
        for (size_t i = 0; i < w.stretches.size(); ++i) {
            if (w.stretches[i].from <= t && t < w.stretches[i].to) {
                stretch = i + 1;
                began = w.stretches[i].from;
            }
        }
        int64_t resumed = -1;
        for (const interval& s : w.stops)
            if (s.to + w.handlerlate <= t) resumed = s.to + w.handlerlate;
        const int64_t sleep = clock.look(t, stretch, began, resumed);
        if (sleep == 0) return t;
        EXPECT_GT(sleep, 0);
        t += sleep + w.wakelate;
        // A stopped process runs nothing, its watchdog included.
        for (const interval& s : w.stops)
            if (s.from <= t && t < s.to) t = s.to;
    }
    return -1;
}

constexpr int64_t forever = 1'000'000'000;

TEST(AnswerClock, GivesUpOnOneStretchOnceItLastedTheLimit) {
    ASSERT_EQ(answerlimit, 10'000);
    // Found over the limit at 10 s, given up on at the second look a moment later.
    EXPECT_EQ(givesup({.stretches = {{0, forever}}}, 60'000), answerlimit + answerclock::confirm);
    // A stretch that began before the watchdog looked first counts from its beginning.
    EXPECT_EQ(givesup({.stretches = {{0, 3'000}, {3'000, forever}}}, 60'000), 13'000 + answerclock::confirm);
}

TEST(AnswerClock, StretchesThatEndInTimeAreNeverGivenUpOn) {
    world w;
    // The waits of a display that answers: 200 ms of calls every 250 ms for two minutes.
    for (int64_t t = 0; t < 120'000; t += 250) w.stretches.push_back({t, t + 200});
    EXPECT_EQ(givesup(w, 120'000), -1);
    // Nine seconds of calls, a pause, nine more: two stretches, each within the limit.
    EXPECT_EQ(givesup({.stretches = {{0, 9'000}, {9'100, 18'100}}}, 60'000), -1);
}

TEST(AnswerClock, TimeStoppedIsNotCounted) {
    struct stopcase {
        const char* what;
        world w;
        int64_t want;
    };
    const stopcase cases[] = {
        // The stretch counts again from the continue: 10 s (and the second look) later.
        {"a minute's stop", {.stretches = {{0, forever}}, .stops = {{1'750, 61'750}}}, 71'750 + answerclock::confirm},
        {"a day's stop", {.stretches = {{0, forever}}, .stops = {{1'750, 86'401'750}}}, 86'411'750 + answerclock::confirm},
        // The thread runs before the handler that notes the continue: the second look,
        // a moment later, sees it.
        {"the handler late",
         {.stretches = {{0, forever}}, .stops = {{1'750, 61'750}}, .handlerlate = 100}, 71'850 + answerclock::confirm},
        // A stop in a stretch that then ends in time.
        {"a stop, then an answer", {.stretches = {{0, 65'000}}, .stops = {{1'750, 61'750}}}, -1},
    };
    for (const stopcase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(givesup(c.w, 200'000'000), c.want);
    }
}

TEST(AnswerClock, AWatchdogThatRunsLateStillGivesUp) {
    // A busy machine wakes the watchdog 1.5 s late every time: later than 10 s, but it
    // gives up.
    const world w{.stretches = {{0, forever}}, .wakelate = 1'500};
    EXPECT_EQ(givesup(w, 60'000), 11'500 + answerclock::confirm + 1'500);
}

}  // namespace
