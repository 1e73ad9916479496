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
    ~signalsheld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    signalsheld(const signalsheld&) = delete;
    signalsheld& operator=(const signalsheld&) = delete;

private:
    sigset_t before_{};
};

}  // namespace platform
