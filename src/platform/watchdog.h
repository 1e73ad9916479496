// Giving up on a display server that stops answering.
//
// A call into the window system's client library may wait for the server without a time
// limit: for the answer to the connection's handshake, for a round trip, for room in a
// socket buffer the server no longer reads. A server that accepts the connection but
// never answers, or one that stops answering later, would hold the run there for good,
// out of reach of the signal handlers too: while graphics is on they only record a
// signal, and the screen layer acts on it between two calls.
//
// So every stretch of the screen layer that calls the display runs inside an answerwatch.
// A watchdog thread sleeps until the stretch going on would have lasted `answerlimit`
// (or that long when none is going on), so a display that answers costs it a wake-up
// every few seconds at most. Once one stretch has lasted `answerlimit`, it writes
// "testcard: the display does not answer", gives back what the signal handlers give
// back (the terminal's settings, the console keyboard, a temporary file) and ends the
// process with status 254, as when no display is found, without a further word to the
// display.
#pragma once

#include <cstdint>

namespace platform {

// How long one stretch of calls may wait for the display before the run gives up, in
// milliseconds. Starting the video (the connection, the first round trips) takes well
// under a second where the server answers, even on a busy machine.
constexpr int64_t answerlimit = 10'000;

// For the lifetime of the object the display must answer within `answerlimit`. Scopes
// may nest: only the outermost one counts. One thread (the one that talks to the display)
// uses them. The first one starts the watchdog thread; where no thread can be made the
// run goes on unwatched.
class answerwatch {
public:
    answerwatch();
    ~answerwatch();
    answerwatch(const answerwatch&) = delete;
    answerwatch& operator=(const answerwatch&) = delete;
};

// The watchdog's arithmetic, apart from its thread. Times are milliseconds of a steady
// clock; a stretch of calls is named by a number that a new stretch changes (0: none).
// The time the process spent stopped (Ctrl+Z, SIGSTOP) is not the display's fault: a
// stretch counts from when it began or from when the process last went on, whichever is
// later. Since the thread may run again before the handler that notes the continue, a
// stretch found over the limit is looked at once more, a moment later, before the
// watchdog gives up on it.
class answerclock {
public:
    static constexpr int64_t confirm = 250;  // the moment before the second look

    // A look at `now` that found stretch `stretch` going on since `began`, the process
    // last continued at `resumed` (or never: any value before `began`). Returns how long
    // to sleep before the next look, or 0: give up on the display.
    int64_t look(int64_t now, uint64_t stretch, int64_t began, int64_t resumed);

private:
    uint64_t suspect_ = 0;  // the stretch found over the limit at the last look
};

}  // namespace platform
