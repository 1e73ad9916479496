// Signals held off on this thread for one scope, and let through again as they were at
// its end: for steps that a handler must not come between.
#pragma once

#include <pthread.h>

#include <csignal>
#include <initializer_list>

namespace platform {

class signalsheld {
public:
    // Every signal (SIGKILL and SIGSTOP cannot be held, as always).
    signalsheld() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    // Just these.
    explicit signalsheld(std::initializer_list<int> signals) {
        sigset_t some;
        sigemptyset(&some);
        for (const int signo : signals) sigaddset(&some, signo);
        ::pthread_sigmask(SIG_BLOCK, &some, &before_);
    }
    // The signals of `some`.
    explicit signalsheld(const sigset_t& some) { ::pthread_sigmask(SIG_BLOCK, &some, &before_); }
    ~signalsheld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    signalsheld(const signalsheld&) = delete;
    signalsheld& operator=(const signalsheld&) = delete;

    // The mask as it was before: for a wait that lets the held signals through while it
    // waits (ppoll), so that one is seen either before the wait or by ending it.
    const sigset_t* before() const { return &before_; }

private:
    sigset_t before_{};
};

// Starts `run` on a detached thread that takes no signal, so that the handlers run on the
// program's own threads. False when no thread could be had.
inline bool startwithoutsignals(void* (*run)(void*)) {
    const signalsheld held;  // the thread starts with this thread's mask
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0) return false;
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started = ::pthread_create(&thread, &attr, run, nullptr) == 0;
    ::pthread_attr_destroy(&attr);
    return started;
}

}  // namespace platform
