/*
 * Turns clock readings passed in by the caller into a deadline, a verdict on each wait and the
 * sleep before the next; only failingwaits keeps state between waits.
 */
#include "platform/waitdeadline.h"

#include <algorithm>

namespace platform {

namespace {

int64_t waitlength(int64_t nanoseconds, bool signalswake) {
    const int64_t change = tonextsecond(nanoseconds);
    if (!signalswake) return std::min(change, waitdeadline::longest);
    // With 100 ms to go it waits 80, leaving a short second wait; at 40 or less it waits in full.
    return change > 2 * waitdeadline::approach ? change - waitdeadline::approach : change;
}

}  // namespace

// Rounds up past the boundary: 0 gives 1000, 999,999,999 gives 1, never 0.
int64_t tonextsecond(int64_t nanoseconds) { return (999'999'999 - nanoseconds) / 1'000'000 + 1; }

waitdeadline::waitdeadline(int64_t now, int64_t nanoseconds, bool signalswake)
    : at_(now + waitlength(nanoseconds, signalswake)) {}

waitend waitdeadline::ended(bool got, bool error, int64_t now) const {
    if (got) return waitend::event;
    // Tested before the error, so an error at the deadline counts as a timeout.
    if (now >= at_) return waitend::timeout;
    return error ? waitend::failure : waitend::early;
}

int64_t waitdeadline::pause(waitend how, int64_t now) const {
    switch (how) {
        case waitend::failure: return std::max<int64_t>(at_ - now, 1);
        case waitend::early: return 1;
        case waitend::event:
        case waitend::timeout: break;
    }
    return 0;
}

int64_t waitdeadline::pollpause(int64_t now) const { return std::min(left(now), pollinterval); }

bool failingwaits::note(waitend how, int64_t now) {
    switch (how) {
        case waitend::event:
        case waitend::timeout: since_ = -1; return false;
        case waitend::early: return false;
        case waitend::failure: break;
    }
    // Early returns neither start nor end a run of failures.
    if (since_ < 0) since_ = now;
    return now - since_ > limit;
}

}  // namespace platform
