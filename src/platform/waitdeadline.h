// How long the screen layer waits for input, and when it gives up on a display whose
// waits keep failing. Plain arithmetic over times that the caller reads: milliseconds of
// a steady clock, and the nanoseconds into the time of day's current second.
//
// The clock loop looks at the keyboard as fast as it can; the layer sleeps there until
// an event comes or the second of the time of day changes, so the loop stays idle and
// still sees each new second at once.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds from `nanoseconds` (0 to 999,999,999) into the time of day's second to the
// first millisecond of the next.
int64_t tonextsecond(int64_t nanoseconds);

// How one wait for the display's events ended.
enum class waitend : uint8_t {
    event,    // an event came
    timeout,  // the wait lasted to its deadline
    early,    // it came back before the deadline with nothing and no error
    failure,  // it came back before the deadline with an error: the wait failed
};

class waitdeadline {
public:
    // The longest single wait where no signal wakes it (a wait interrupted by one is
    // restarted in full): this bounds how late the signal is noticed. Where signals wake
    // the wait only the next change of the second ends it.
    static constexpr int64_t longest = 250;
    // The kernel may end a sleep late by a thousandth of its length: a wait of most of a
    // second stops this long before the change, and a short one waits for the change.
    static constexpr int64_t approach = 20;
    // The sleep between two polls that found nothing, where the events cannot be waited
    // for (the console's input devices): quick enough for a key, and still idle.
    static constexpr int64_t pollinterval = 10;

    // A wait that starts at `now`, `nanoseconds` (0 to 999,999,999) into the time of
    // day's second: it ends within the first millisecond after the second changes, or,
    // unless `signalswake`, `longest` after `now` when that comes first; where signals
    // wake it, `approach` before the change when the change is twice that away.
    waitdeadline(int64_t now, int64_t nanoseconds, bool signalswake = false);

    // Milliseconds left at `now`; the wait is over at 0 or less.
    int64_t left(int64_t now) const { return at_ - now; }

    // How a wait that came back at `now` ended: `got` an event or not, with the display
    // reporting an error or not. Only a return before the deadline can be a failure.
    waitend ended(bool got, bool error, int64_t now) const;

    // How long to sleep at `now`, after a wait that ended `how`, before waiting again: a
    // failed wait sleeps out the rest (at least 1 ms) rather than fail again at once, an
    // early one sleeps 1 ms; the others none.
    int64_t pause(waitend how, int64_t now) const;

    // How long to sleep at `now` after a poll that found nothing.
    int64_t pollpause(int64_t now) const;

private:
    int64_t at_;
};

// Waits that keep failing mean the display no longer answers.
class failingwaits {
public:
    static constexpr int64_t limit = 5000;  // milliseconds

    // Notes a wait that ended `how` at `now`. True when the waits have been failing for
    // longer than `limit`, with none between that got an event or lasted to its
    // deadline: time to give up on the display.
    bool note(waitend how, int64_t now);

private:
    int64_t since_ = -1;  // when the current run of failures began, or -1
};

}  // namespace platform
