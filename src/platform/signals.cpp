#include "platform/signals.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/graphics.h"

namespace platform {
namespace {

using step = void (*)();

constexpr int maxsteps = 8;
// The handlers read these at any moment, on any thread (a display layer may have some):
// a step is stored before the count that makes it visible. Lock-free atomics are safe
// in a handler.
step restoresteps[maxsteps] = {};
std::atomic<int> nrestore{0};
step releasesteps[maxsteps] = {};
step retakesteps[maxsteps] = {};
std::atomic<int> nstop{0};

std::atomic<int> pending{0};
std::atomic<int> ingraphics{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int endings[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void runrestore() {
    for (int i = nrestore.load(std::memory_order_acquire) - 1; i >= 0; --i)
        if (restoresteps[i] != nullptr) restoresteps[i]();
}

void runrelease() {
    for (int i = nstop.load(std::memory_order_acquire) - 1; i >= 0; --i)
        if (releasesteps[i] != nullptr) releasesteps[i]();
}

void runretake() {
    const int n = nstop.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (retakesteps[i] != nullptr) retakesteps[i]();
}

extern "C" void onending(int signo) {
    if (ingraphics != 0) {
        pending = signo;
        return;
    }
    runrestore();
    ::_exit(128 + signo);
}

extern "C" void onstop(int signo) {
    const int saved = errno;
    runrelease();
    // Stop the way the default action does, so that the shell sees a stop by this very
    // signal; a process group that no shell could resume ignores it, as it would
    // without the handler. Execution goes on here once the process is continued.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction mine {};
    ::sigaction(signo, &dfl, &mine);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    sigset_t before;
    ::pthread_sigmask(SIG_UNBLOCK, &only, &before);
    std::raise(signo);  // to this very thread, which now lets it through
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::sigaction(signo, &mine, nullptr);
    runretake();
    errno = saved;
}

extern "C" void oncontinue(int) {
    const int saved = errno;
    runretake();
    errno = saved;
}

// A signal recorded while graphics was on, that no display layer acted on (one that
// never waits, for instance), still ends the process with its status.
void endifpending() {
    const int signo = pending;
    if (signo == 0) return;
    std::fflush(nullptr);
    runrestore();
    ::_exit(128 + signo);
}

void install(int signo, void (*handler)(int), int flags, const sigset_t& mask) {
    struct sigaction old {};
    if (::sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_mask = mask;
    sa.sa_flags = flags;
    ::sigaction(signo, &sa, nullptr);
}

}  // namespace

void installsignals() {
    // No handler runs inside another: a stop cannot cut into a restore, nor an ending
    // into a retake.
    sigset_t mask;
    sigemptyset(&mask);
    for (int s : endings) sigaddset(&mask, s);
    sigaddset(&mask, SIGTSTP);
    sigaddset(&mask, SIGCONT);
    // No SA_RESTART for the endings: a blocking wait in graphics returns, so the layer
    // notices the signal. A stop and a continue need not disturb anyone's wait.
    for (int s : endings) install(s, onending, 0, mask);
    install(SIGTSTP, onstop, SA_RESTART, mask);
    install(SIGCONT, oncontinue, SA_RESTART, mask);
    static bool once = false;
    if (!once) {
        once = true;
        std::atexit(endifpending);
    }
}

void onsignalrestore(void (*restore)()) {
    const int n = nrestore.load();
    if (n >= maxsteps) return;
    restoresteps[n] = restore;
    nrestore.store(n + 1, std::memory_order_release);
}

void onsignalstop(void (*release)(), void (*retake)()) {
    const int n = nstop.load();
    if (n >= maxsteps) return;
    releasesteps[n] = release;
    retakesteps[n] = retake;
    nstop.store(n + 1, std::memory_order_release);
}

int pendingsignal() { return pending; }

void endbysignal(int signo) {
    restorecrtmode();
    ingraphics = 0;
    runrestore();
    ::_exit(128 + signo);
}

void endwithoutdisplay(int status) {
    ingraphics = 0;
    runrestore();
    ::_exit(status);
}

void signalsingraphics(bool on) { ingraphics = on ? 1 : 0; }

}  // namespace platform
