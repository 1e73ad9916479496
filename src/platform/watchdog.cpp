#include "platform/watchdog.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/sigmask.h"
#include "platform/signals.h"

namespace platform {
namespace {

// The stretch going on, for the watchdog: 0 for none, `gaveup` once the watchdog has
// claimed it. The thread that talks to the display sets it and takes it back with a
// compare-and-swap, so a stretch either ends or is given up on, never both.
constexpr uint64_t gaveup = ~uint64_t{0};
std::atomic<uint64_t> current{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free);
// When the current stretch began, and when the process last went on after a stop.
std::atomic<int64_t> stretchbegan{0};
std::atomic<int64_t> lastresumed{-1};
static_assert(std::atomic<int64_t>::is_always_lock_free);

uint64_t laststretch = 0;  // the number of the last stretch begun (this thread only)
int depth = 0;             // the answerwatch scopes open (this thread only)

int64_t steadyms() {  // async-signal-safe
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

void sleepfor(int64_t ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
    while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
    }
}

// Run by the handlers once the process goes on after a stop.
void noteresumed() { lastresumed.store(steadyms(), std::memory_order_release); }

// Only async-signal-safe steps from the moment it gives up: the other thread is inside
// the display's library, holding whatever it holds.
[[noreturn]] void giveup() {
    static constexpr char text[] = "testcard: the display does not answer\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
    endwithoutdisplay(254);
}

extern "C" void* watch(void*) {
    answerclock clock;
    for (;;) {
        uint64_t seen = current.load(std::memory_order_acquire);
        // Read after the number: a stretch that began since then only began later.
        const int64_t since = stretchbegan.load(std::memory_order_acquire);
        const int64_t sleep =
            clock.look(steadyms(), seen, since, lastresumed.load(std::memory_order_acquire));
        if (sleep > 0) {
            sleepfor(sleep);
            continue;
        }
        if (current.compare_exchange_strong(seen, gaveup, std::memory_order_acq_rel)) giveup();
    }
}

// Starts the watchdog once. It takes no signal: the handlers run on the other threads,
// and a write of its message from a background job is not stopped by SIGTTOU.
void startwatchdog() {
    static bool tried = false;
    if (tried) return;
    tried = true;
    onsignalstop(nullptr, noteresumed);
    startwithoutsignals(watch);  // none: the run goes on unwatched
}

}  // namespace

answerwatch::answerwatch() {
    if (depth++ > 0) return;
    startwatchdog();
    stretchbegan.store(steadyms(), std::memory_order_release);
    current.store(++laststretch, std::memory_order_release);
}

answerwatch::~answerwatch() {
    if (--depth > 0) return;
    uint64_t mine = laststretch;
    if (current.compare_exchange_strong(mine, 0, std::memory_order_acq_rel)) return;
    // The watchdog gave up on this stretch just as it ended, and is ending the process.
    for (;;) ::pause();
}

int64_t answerclock::look(int64_t now, uint64_t stretch, int64_t began, int64_t resumed) {
    if (stretch == 0) {
        suspect_ = 0;
        return answerlimit;
    }
    const int64_t lasted = now - std::max(began, resumed);
    if (lasted < answerlimit) {
        suspect_ = 0;
        return answerlimit - lasted;
    }
    if (suspect_ == stretch) return 0;
    suspect_ = stretch;
    return confirm;
}

}  // namespace platform
