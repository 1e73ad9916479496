#include "platform/signals.h"

#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/graphics.h"
#include "platform/sigmask.h"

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
std::atomic<int> stoprequest{0};  // a SIGTSTP that came while graphics was on
std::atomic<int> ingraphics{0};
std::atomic<unsigned> continued{0};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<unsigned>::is_always_lock_free);

constexpr int endings[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The signals with handlers of their own: the endings, the stop and the continue.
sigset_t handled() {
    sigset_t mask;
    sigemptyset(&mask);
    for (int s : endings) sigaddset(&mask, s);
    sigaddset(&mask, SIGTSTP);
    sigaddset(&mask, SIGCONT);
    return mask;
}

// A layer's wake (onsignalnoted): the handlers post `noted`, which a handler may do, and
// a thread of its own waits on it and calls the layer.
sem_t noted;
std::atomic<bool> posting{false};  // the thread waits on `noted`
std::mutex wakelock;               // held while the wake runs, and to change it
void (*wakestep)() = nullptr;      // under wakelock

void notelayer() {
    if (!posting.load(std::memory_order_acquire)) return;
    const int saved = errno;
    ::sem_post(&noted);
    errno = saved;
}

void* wakeloop(void* /*unused*/) {
    for (;;) {
        if (::sem_wait(&noted) != 0) continue;
        const std::lock_guard lock(wakelock);
        if (wakestep != nullptr) wakestep();
    }
}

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
        notelayer();
        return;
    }
    runrestore();
    ::_exit(128 + signo);
}

// `signo`'s default action, to this very thread, which lets it through for the moment:
// the process stops or ends as it would without a handler. Where it goes on (after a
// stop), the handler and the mask are as they were.
void bydefault(int signo) {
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
    std::raise(signo);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::sigaction(signo, &mine, nullptr);
}

// A stop by `signo`, with the handlers' signals held: the release steps, the stop itself,
// and the retake steps once the process goes on.
void stopby(int signo) {
    runrelease();
    // Stopped the way the default action does, so that the shell sees a stop by this
    // very signal; a process group that no shell could resume ignores it, as it would
    // without the handler.
    bydefault(signo);
    runretake();
}

extern "C" void onstop(int signo) {
    const int saved = errno;
    if (ingraphics != 0) {
        stoprequest = signo;
        // Graphics may have gone off on another thread meanwhile, without seeing the
        // request; whichever side takes the request back stops.
        if (ingraphics != 0 || stoprequest.exchange(0) == 0) {
            notelayer();
            errno = saved;
            return;
        }
    }
    stopby(signo);
    errno = saved;
}

extern "C" void oncontinue(int) {
    const int saved = errno;
    runretake();
    continued.fetch_add(1, std::memory_order_release);
    errno = saved;
}

// An ending that catchotherendings() took over: the restore steps, then the ending the
// signal would have caused, with its status (a core dump included where it makes one).
extern "C" void onotherending(int signo) {
    runrestore();
    bydefault(signo);
    ::_exit(128 + signo);  // not reached: the signal's default action ends the process
}

// The signals whose default action ends the process, but for the four endings above,
// the faults, SIGKILL (which nothing catches) and SIGXFSZ (which the file writer ignores,
// so that a file-size limit is a write error it can report).
bool otherending(int signo) {
    switch (signo) {
        case SIGABRT:
        case SIGALRM:
        case SIGIO:
        case SIGPIPE:
        case SIGPROF:
        case SIGPWR:
#ifdef SIGSTKFLT
        case SIGSTKFLT:
#endif
        case SIGSYS:
        case SIGTRAP:
        case SIGUSR1:
        case SIGUSR2:
        case SIGVTALRM:
        case SIGXCPU: return true;
        default: return signo >= SIGRTMIN && signo <= SIGRTMAX;
    }
}

struct sigaction before[NSIG];
bool takenover[NSIG] = {};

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
    const sigset_t mask = handled();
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

bool stoprequested() { return stoprequest != 0; }

signalsheld handlersheld() { return signalsheld{handled()}; }

bool onsignalnoted(void (*wake)()) {
    if (wake != nullptr && !posting.load(std::memory_order_acquire)) {
        if (::sem_init(&noted, 0, 0) != 0 || !startwithoutsignals(wakeloop)) return false;
        posting.store(true, std::memory_order_release);
    }
    const std::lock_guard lock(wakelock);
    wakestep = posting.load(std::memory_order_acquire) ? wake : nullptr;
    return wakestep != nullptr;
}

void stopnow() {
    // Held as in the handler, so that neither an ending nor another stop cuts in; a
    // continue that comes meanwhile is taken when they are let through again.
    const signalsheld held = handlersheld();
    if (const int signo = stoprequest.exchange(0); signo != 0) stopby(signo);
}

void endbysignal(int signo) {
    stoprequest = 0;  // the ending wins over a stop that waits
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

void signalsingraphics(bool on) {
    ingraphics = on ? 1 : 0;
    if (!on && stoprequested()) stopnow();
}

void catchotherendings(bool on) {
    if (!on) {
        for (int s = 1; s < NSIG; ++s) {
            if (!takenover[s]) continue;
            takenover[s] = false;
            ::sigaction(s, &before[s], nullptr);
        }
        return;
    }
    sigset_t mask;
    sigemptyset(&mask);
    for (int s : endings) sigaddset(&mask, s);
    for (int s = 1; s < NSIG; ++s)
        if (otherending(s)) sigaddset(&mask, s);
    for (int s = 1; s < NSIG; ++s) {
        if (!otherending(s) || takenover[s]) continue;
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) != 0) continue;
        // Ignored, or handled by someone who means something by it: left as it is.
        if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa {};
        sa.sa_handler = onotherending;
        sa.sa_mask = mask;
        if (::sigaction(s, &sa, &before[s]) == 0) takenover[s] = true;
    }
}

unsigned continuations() { return continued.load(std::memory_order_acquire); }

}  // namespace platform
