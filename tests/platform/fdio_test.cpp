// writeall: every byte arrives, in order, through short and interrupted writes; a write
// that fails says why.
#include "platform/fdio.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

void interrupt(int) {}

// A timer signal every 100 microseconds, taken without SA_RESTART, while a slow reader
// drains the pipe: the writer's blocking writes end early, after part of the data or
// before any of it. Says on standard error whether it all arrived, and exits.
[[noreturn]] void writethroughinterruptions() {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) std::_Exit(2);
    std::vector<unsigned char> data(4U << 20U);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + i / 251);

    struct sigaction sa {};
    sa.sa_handler = interrupt;  // no SA_RESTART: a blocked write returns
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGALRM, &sa, nullptr);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the reader inherits this
    std::vector<unsigned char> got;
    std::thread reader([&] {
        unsigned char buf[4096];
        for (int reads = 0;; ++reads) {
            if (reads % 8 == 0) ::usleep(200);
            const ssize_t n = ::read(p[0], buf, sizeof buf);
            if (n > 0) got.insert(got.end(), buf, buf + n);
            else if (n == 0 || errno != EINTR) return;
        }
    });
    ::pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
    const itimerval every{{0, 100}, {0, 100}};
    ::setitimer(ITIMER_REAL, &every, nullptr);

    const bool ok = platform::writeall(p[1], data.data(), data.size());

    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::close(p[1]);
    reader.join();
    std::fprintf(stderr, "[%s %s]", ok ? "written" : "failed",
                 got == data ? "intact" : "damaged");
    std::exit(0);
}

// Signal handlers would outlive the test, so it runs in a child.
TEST(WriteallDeathTest, EveryByteArrivesThroughInterruptedWrites) {
    EXPECT_EXIT(writethroughinterruptions(), testing::ExitedWithCode(0),
                "^\\[written intact\\]$");
}

TEST(Writeall, AFailedWriteReturnsFalseWithItsError) {
    errno = 0;
    EXPECT_FALSE(platform::writeall(-1, "x"));
    EXPECT_EQ(errno, EBADF);

    // A pipe nobody reads: EPIPE, with SIGPIPE ignored for the moment so that it does not
    // end the test.
    int p[2];
    ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
    ::close(p[0]);
    struct sigaction ignore {}, saved {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &saved);
    errno = 0;
    EXPECT_FALSE(platform::writeall(p[1], "abc"));
    EXPECT_EQ(errno, EPIPE);
    ::sigaction(SIGPIPE, &saved, nullptr);
    ::close(p[1]);

    EXPECT_TRUE(platform::writeall(-1, nullptr, 0));  // nothing to write, nothing tried
}

}  // namespace
