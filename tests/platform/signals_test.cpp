// The signal handlers, each in a child process of its own (handlers installed in the
// test process would outlive the test).
#include "platform/signals.h"

#include <semaphore.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Steps that say on standard error that they ran (write is async-signal-safe).
void say(const char* text) {
    if (::write(STDERR_FILENO, text, std::strlen(text)) < 0) return;
}
void restorefirst() { say("[first]"); }
void restoresecond() { say("[second]"); }
void release() { say("[release]"); }
void retake() { say("[retake]"); }

TEST(SignalsDeathTest, AnEndingSignalRunsTheRestoreStepsLastFirstThenExits) {
    for (const int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signo);
        EXPECT_EXIT(
            {
                platform::installsignals();
                platform::onsignalrestore(restorefirst);
                platform::onsignalrestore(restoresecond);
                std::raise(signo);
                say("[went on]");
                std::_Exit(1);
            },
            testing::ExitedWithCode(128 + signo), "^\\[second\\]\\[first\\]$");
    }
}

TEST(SignalsDeathTest, InGraphicsTheSignalWaitsUntilTheProgramEnds) {
    EXPECT_EXIT(
        {
            platform::installsignals();
            platform::onsignalrestore(restorefirst);
            platform::signalsingraphics(true);
            std::raise(SIGINT);
            if (platform::pendingsignal() == SIGINT) say("[recorded]");
            platform::signalsingraphics(false);
            say("[went on]");
            std::exit(0);  // no layer acted on it: the end of the program does
        },
        testing::ExitedWithCode(130), "^\\[recorded\\]\\[went on\\]\\[first\\]$");
}

TEST(SignalsDeathTest, ALayerEndsTheRunByARecordedSignal) {
    EXPECT_EXIT(
        {
            platform::installsignals();
            platform::onsignalrestore(restorefirst);
            platform::signalsingraphics(true);
            std::raise(SIGTERM);
            platform::endbysignal(platform::pendingsignal());
        },
        testing::ExitedWithCode(143), "^\\[first\\]$");
}

TEST(SignalsDeathTest, ASignalIgnoredAtStartStaysIgnored) {
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            platform::installsignals();
            platform::onsignalrestore(restorefirst);
            std::raise(SIGHUP);
            say("[went on]");
            std::_Exit(7);
        },
        testing::ExitedWithCode(7), "^\\[went on\\]$");
}

TEST(SignalsDeathTest, AContinueRetakesWithoutARelease) {
    EXPECT_EXIT(
        {
            platform::installsignals();
            platform::onsignalstop(release, retake);
            std::raise(SIGCONT);
            std::_Exit(3);
        },
        testing::ExitedWithCode(3), "^\\[retake\\]$");
}

// A stop while graphics is on waits for the display layer. The child is a session of its
// own, an orphaned process group, where the stop itself is discarded as it is for such a
// group, so the test sees the steps around it and goes on.
TEST(SignalsDeathTest, InGraphicsAStopWaitsForTheLayer) {
    EXPECT_EXIT(
        {
            ::setsid();
            platform::installsignals();
            platform::onsignalstop(release, retake);
            platform::signalsingraphics(true);
            std::raise(SIGTSTP);
            if (platform::stoprequested()) say("[recorded]");
            platform::stopnow();
            if (!platform::stoprequested()) say("[taken]");
            platform::stopnow();  // nothing waits now: nothing happens
            std::_Exit(3);
        },
        testing::ExitedWithCode(3), "^\\[recorded\\]\\[release\\]\\[retake\\]\\[taken\\]$");
}

TEST(SignalsDeathTest, AStopNoLayerTookIsTakenWhenGraphicsGoesOff) {
    EXPECT_EXIT(
        {
            ::setsid();
            platform::installsignals();
            platform::onsignalstop(release, retake);
            platform::signalsingraphics(true);
            std::raise(SIGTSTP);
            say("[drawn]");
            platform::signalsingraphics(false);
            std::_Exit(3);
        },
        testing::ExitedWithCode(3), "^\\[drawn\\]\\[release\\]\\[retake\\]$");
}

// A layer's wait that a signal cannot interrupt is woken instead, by a call on another
// thread; the child waits for that call as a layer's wait would, with no deadline.
sem_t woken;
void wake() {
    say("[woken]");
    ::sem_post(&woken);
}

TEST(SignalsDeathTest, InGraphicsARecordedSignalWakesTheLayer) {
    for (const int signo : {SIGTERM, SIGTSTP}) {
        SCOPED_TRACE(signo);
        EXPECT_EXIT(
            {
                ::setsid();
                ::sem_init(&woken, 0, 0);
                platform::installsignals();
                platform::signalsingraphics(true);
                if (!platform::onsignalnoted(wake)) std::_Exit(4);
                std::raise(signo);
                while (::sem_wait(&woken) != 0) {
                }
                if (platform::stoprequested()) say("[stop]");
                if (platform::pendingsignal() == SIGTERM) say("[ending]");
                std::_Exit(3);
            },
            testing::ExitedWithCode(3),
            signo == SIGTERM ? "^\\[woken\\]\\[ending\\]$" : "^\\[woken\\]\\[stop\\]$");
    }
}

TEST(SignalsDeathTest, AnEndingWinsOverAWaitingStop) {
    EXPECT_EXIT(
        {
            ::setsid();
            platform::installsignals();
            platform::onsignalrestore(restorefirst);
            platform::onsignalstop(release, retake);
            platform::signalsingraphics(true);
            std::raise(SIGTSTP);
            std::raise(SIGTERM);
            platform::endbysignal(platform::pendingsignal());
        },
        testing::ExitedWithCode(143), "^\\[first\\]$");
}

}  // namespace
