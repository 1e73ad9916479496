// How long the screen layer waits for input, and when failing waits give up.
#include "platform/waitdeadline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using platform::failingwaits;
using platform::waitdeadline;
using platform::waitend;

constexpr int64_t second = 1'000'000'000;  // nanoseconds
constexpr int64_t ms = 1'000'000;
constexpr int64_t start = 123'456;  // any steady-clock reading

// The length of a wait that starts `ns` into the second.
int64_t length(int64_t ns) { return waitdeadline(start, ns).left(start); }

TEST(WaitDeadline, NeverWaitsPastTheNextSecond) {
    // Worked by hand: (999,999,999 - ns) / 1,000,000 + 1, at most 250.
    constexpr std::pair<int64_t, int64_t> rows[] = {
        {0, 250},           {749'999'999, 250}, {750'000'000, 250}, {750'999'999, 250},
        {751'000'000, 249}, {998'999'999, 2},   {999'000'000, 1},   {999'999'999, 1},
    };
    for (const auto& [ns, want] : rows) EXPECT_EQ(length(ns), want) << ns;
    // Everywhere in the second: the wait ends within the first millisecond of the next
    // one, and no sooner than the change unless the longest wait ends it first.
    for (int64_t ns = 0; ns < second; ns += 9'973) {
        const int64_t ends = ns + length(ns) * ms;
        ASSERT_LT(ends, second + ms) << ns;
        ASSERT_TRUE(ends >= second || length(ns) == waitdeadline::longest) << ns;
        ASSERT_GE(length(ns), 1) << ns;
        ASSERT_LE(length(ns), waitdeadline::longest) << ns;
    }
}

TEST(WaitDeadline, WhereSignalsWakeTheWaitItStopsJustBeforeTheSecondThenWaitsForIt) {
    // The change 1000, 251, 41, 40, 2 and 1 ms away: 20 ms before it, while it is more
    // than 40 ms away.
    constexpr std::pair<int64_t, int64_t> rows[] = {
        {0, 980},         {1, 980},         {749'999'999, 231}, {959'999'999, 21},
        {960'000'000, 40}, {998'999'999, 2}, {999'999'999, 1},
    };
    for (const auto& [ns, want] : rows)
        EXPECT_EQ(waitdeadline(start, ns, true).left(start), want) << ns;
    // Everywhere in the second: never past the change, and never so far from it that the
    // next wait would be long (and so late) again.
    for (int64_t ns = 0; ns < second; ns += 9'973) {
        const int64_t left = waitdeadline(start, ns, true).left(start);
        const int64_t ends = ns + left * ms;
        ASSERT_LT(ends, second + ms) << ns;
        ASSERT_GE(ends, second - waitdeadline::approach * ms) << ns;
        ASSERT_GE(left, 1) << ns;
    }
}

TEST(WaitDeadline, OnlyAnEarlyReturnWithAnErrorIsAFailure) {
    const waitdeadline wait(start, 0);  // 250 ms
    const int64_t deadline = start + 250;
    struct row {
        bool got, error;
        int64_t now;
        waitend want;
    };
    constexpr row rows[] = {
        {true, false, start, waitend::event},
        {true, true, start, waitend::event},  // an event counts, whatever else was said
        {true, false, deadline + 5, waitend::event},
        {false, false, deadline, waitend::timeout},
        {false, true, deadline, waitend::timeout},  // an error at the deadline is a timeout
        {false, true, deadline + 5, waitend::timeout},
        {false, false, deadline - 1, waitend::early},
        {false, true, deadline - 1, waitend::failure},
        {false, true, start, waitend::failure},
    };
    for (const row& r : rows)
        EXPECT_EQ(wait.ended(r.got, r.error, r.now), r.want)
            << r.got << r.error << " at " << r.now - start;
}

TEST(WaitDeadline, AFailedWaitSleepsOutTheRestAndAnEarlyOneAMillisecond) {
    const waitdeadline wait(start, 0);  // 250 ms
    struct row {
        waitend how;
        int64_t after;  // ms after the start
        int64_t pause;
    };
    constexpr row rows[] = {
        {waitend::failure, 0, 250}, {waitend::failure, 249, 1}, {waitend::failure, 250, 1},
        {waitend::early, 3, 1},     {waitend::event, 3, 0},     {waitend::timeout, 250, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(wait.pause(r.how, start + r.after), r.pause)
            << static_cast<int>(r.how) << " at " << r.after;
}

TEST(WaitDeadline, PollsEveryTenMillisecondsWithinTheDeadline) {
    const waitdeadline wait(start, 0);  // 250 ms
    EXPECT_EQ(wait.pollpause(start), waitdeadline::pollinterval);
    EXPECT_EQ(wait.pollpause(start + 240), 10);
    EXPECT_EQ(wait.pollpause(start + 243), 7);
    EXPECT_EQ(wait.pollpause(start + 249), 1);
}

TEST(WaitDeadline, GivesUpAfterFiveSecondsOfFailingWaits) {
    using wait = std::pair<waitend, int64_t>;  // how it ended, at what time
    constexpr waitend F = waitend::failure;
    struct row {
        const char* what;
        std::vector<wait> waits;
        int givesup;  // the index of the wait after which it gives up, or -1
    };
    const row rows[] = {
        {"failing for 5 s is still not too long", {{F, 0}, {F, 2500}, {F, 5000}}, -1},
        {"past 5 s it is", {{F, 0}, {F, 2500}, {F, 5000}, {F, 5001}}, 3},
        {"the time counts from the first failure", {{F, 1000}, {F, 6000}, {F, 6001}}, 2},
        {"one failure alone never gives up", {{F, 0}}, -1},
        {"an event starts the count again",
         {{F, 0}, {F, 4000}, {waitend::event, 4500}, {F, 5500}, {F, 10500}, {F, 10501}},
         5},
        {"so does a wait that lasted to its deadline",
         {{F, 0}, {waitend::timeout, 4999}, {F, 5001}, {F, 9000}}, -1},
        {"an early return without an error neither counts nor starts again",
         {{F, 0}, {waitend::early, 3000}, {F, 5001}}, 2},
        {"nor do early returns alone ever give up", {{waitend::early, 0}, {waitend::early, 9000}},
         -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        failingwaits failing;
        int gaveup = -1;
        for (size_t i = 0; i < r.waits.size(); ++i) {
            if (failing.note(r.waits[i].first, r.waits[i].second) && gaveup < 0)
                gaveup = static_cast<int>(i);
        }
        EXPECT_EQ(gaveup, r.givesup);
    }
}

}  // namespace
