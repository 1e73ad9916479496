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
// A watchdog thread looks at it a few times a second; once one stretch has lasted
// `answerlimit`, it writes "testcard: the display does not answer", gives back what the
// signal handlers give back (the terminal's settings, the console keyboard, a temporary
// file) and ends the process with status 254, as when no display is found, without a
// further word to the display.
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
class answerclock {
public:
    static constexpr int64_t step = 250;  // how often the watchdog looks
    // A longer gap between two looks means the process was stopped (Ctrl+Z, SIGSTOP) or
    // the machine kept the watchdog from running; the display cannot be blamed for that,
    // so such a gap counts as this much and no more.
    static constexpr int64_t longeststep = 1000;

    // Notes a look at `now` that found stretch `stretch` going on. True when that stretch
    // has been going on for `answerlimit` as far as the looks can tell.
    bool look(int64_t now, uint64_t stretch);

private:
    uint64_t stretch_ = 0;
    int64_t last_ = 0;
    int64_t waited_ = 0;
};

}  // namespace platform
