#include "platform/signals.h"

#include <unistd.h>

#include <csignal>

#include "platform/display.h"
#include "platform/graphics.h"

namespace platform {
namespace {

constexpr int maxsteps = 8;
void (*steps[maxsteps])() = {};
volatile sig_atomic_t nsteps = 0;
volatile sig_atomic_t pending = 0;
volatile sig_atomic_t ingraphics = 0;

void runsteps() {
    for (int i = nsteps - 1; i >= 0; --i)
        if (steps[i] != nullptr) steps[i]();
}

extern "C" void onsignal(int signo) {
    if (ingraphics != 0) {
        pending = signo;
        return;
    }
    runsteps();
    ::_exit(128 + signo);
}

}  // namespace

void installsignals() {
    struct sigaction sa {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocking read returns, so waits can notice
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(s, &sa, nullptr);
}

void onsignalrestore(void (*restore)()) {
    if (nsteps < maxsteps) {
        steps[nsteps] = restore;
        nsteps = nsteps + 1;
    }
}

int pendingsignal() { return pending; }

void endbysignal(int signo) {
    restorecrtmode();
    ingraphics = 0;
    runsteps();
    ::_exit(128 + signo);
}

void signalsingraphics(bool on) { ingraphics = on ? 1 : 0; }

}  // namespace platform
