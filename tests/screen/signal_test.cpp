// SIGINT, SIGTERM and SIGHUP while the clock runs on a real X screen (an Xvfb server of
// the test's own): the run ends with 128 + the signal's number and nothing on the console,
// the terminal it was started from has its settings as before, and the screen is given
// back: the window is gone, the screen keeps its size, and the next run can take it.
// And a display that never answers, or stops answering, ends the run with one line and
// status 254, the terminal again as before; an X error for an event sent to a window
// that is already gone does not end the program at all.
//
// Skipped where the build has no screen layer or Xvfb or xdotool is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/displaywatch.h"
#include "support/process.h"

#if TESTCARD_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace {

using namespace std::chrono_literals;
using clocktype = std::chrono::steady_clock;

// Generous: the machine may be busy (and the sanitizer build is slow). Nothing here
// asserts how long anything took.
constexpr auto startup = 60s;
constexpr auto ending = 30s;

bool installed(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The output of a shell command, and its exit status in *status.
std::string output(const std::string& command, int* status = nullptr) {
    std::string text;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return text;
    char buf[512];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    const int s = ::pclose(p);
    if (status != nullptr) *status = s;
    return text;
}

// An Xvfb server on the first free display (-displayfd), for as long as the object.
class xserver {
public:
    xserver(int width, int height) {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::fcntl(p[1], F_SETFD, 0);
            const std::string fd = std::to_string(p[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                     "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(p[1]);
        std::string number;
        const auto deadline = clocktype::now() + startup;
        while (number.find('\n') == std::string::npos && clocktype::now() < deadline) {
            pollfd w{p[0], POLLIN, 0};
            if (::poll(&w, 1, 100) <= 0) continue;
            char c = 0;
            if (::read(p[0], &c, 1) != 1) break;
            number.push_back(c);
        }
        ::close(p[0]);
        if (number.find('\n') != std::string::npos)
            display_ = ":" + number.substr(0, number.find('\n'));
    }
    ~xserver() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    xserver(const xserver&) = delete;
    xserver& operator=(const xserver&) = delete;

    const std::string& display() const { return display_; }

    // Stops the server, which then reads and answers nothing (until the object goes).
    void freeze() const {
        if (pid_ > 0) ::kill(pid_, SIGSTOP);
    }

    // A command run against this server.
    std::string run(const std::string& command, int* status = nullptr) const {
        return output("DISPLAY=" + display_ + " " + command + " 2>/dev/null", status);
    }

    // "WIDTHxHEIGHT" of the root window, or "" when the server does not answer.
    std::string rootsize() const {
        int status = 0;
        const std::string size = run("xdotool getdisplaygeometry", &status);
        return status == 0 ? size : "";
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A display that takes connections and never says a word: a listening socket where the
// X library looks first for display :N (the abstract name), on a number no server has,
// with the lock file that keeps servers started meanwhile off the number.
class silentdisplay {
public:
    silentdisplay() {
        for (int n = 400; n < 1000 && fd_ < 0; ++n) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            if (::access(path.c_str(), F_OK) == 0) continue;
            const int l = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
            if (l < 0) continue;
            const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::memcpy(a.sun_path + 1, path.data(), path.size());  // abstract: a leading NUL
            const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&a), len) == 0 &&
                ::listen(s, 16) == 0) {
                // The lock names its owner as a server's does, so a stale one is known.
                char owner[16];
                std::snprintf(owner, sizeof owner, "%10d\n", static_cast<int>(::getpid()));
                if (::write(l, owner, std::strlen(owner)) < 0) {
                }
                ::close(l);
                fd_ = s;
                lock_ = lock;
                display_ = ":" + std::to_string(n);
                break;
            }
            if (s >= 0) ::close(s);
            ::close(l);
            ::unlink(lock.c_str());
        }
    }
    ~silentdisplay() {
        if (fd_ < 0) return;
        ::close(fd_);
        ::unlink(lock_.c_str());
    }
    silentdisplay(const silentdisplay&) = delete;
    silentdisplay& operator=(const silentdisplay&) = delete;

    // "" when no number was free.
    const std::string& display() const { return display_; }

private:
    int fd_ = -1;
    std::string lock_;
    std::string display_;
};

// testcard on the server, its standard input and output a pseudo-terminal of which it is
// the controlling process, as when started from a shell there; standard error a pipe.
class session {
public:
    session(const xserver& x, const std::vector<std::string>& args) : session(x.display(), args) {
        x_ = &x;
    }
    // On display `display`, which is no server of the test's (window() finds nothing).
    session(const std::string& display, const std::vector<std::string>& args) {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
        ::tcgetattr(slave_, &before_);
        int err[2];
        if (::pipe2(err, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
            ::dup2(slave_, 0);
            ::dup2(slave_, 1);
            ::dup2(err[1], 2);
            ::setenv("DISPLAY", display.c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "x11", 1);
            ::unsetenv("WAYLAND_DISPLAY");
            // Leaks inside the X and SDL libraries are not this program's to mend; the
            // unit tests and memcheck look after its own.
            const char* asan = std::getenv("ASAN_OPTIONS");
            const std::string options =
                std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
            testsupport::exectestcard(args);
        }
        ::close(err[1]);
        err_ = err[0];
        ::fcntl(err_, F_SETFL, O_NONBLOCK);
    }
    ~session() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {master_, slave_, err_})
            if (fd >= 0) ::close(fd);
    }
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    pid_t pid() const { return pid_; }

    // The id of the program's window once it is mapped and stays the same for a few
    // looks (SDL may make its window again as it sets up its renderer); "" if none came
    // or the program ended first.
    std::string window() {
        const auto deadline = clocktype::now() + startup;
        std::string last;
        int same = 0;
        while (x_ != nullptr && clocktype::now() < deadline) {
            if (finished()) return "";
            const std::string found =
                x_->run("xdotool search --onlyvisible --pid " + std::to_string(pid_));
            const std::string id = found.substr(0, found.find('\n'));
            same = !id.empty() && id == last ? same + 1 : 0;
            if (same >= 3) return id;
            last = id;
            std::this_thread::sleep_for(100ms);
        }
        return "";
    }

    // Waits for the end; the exit status (128 + the signal when killed by one), or -1 when
    // the run did not end within `within`.
    int wait(std::chrono::seconds within = ending) {
        const auto deadline = clocktype::now() + within;
        while (clocktype::now() < deadline) {
            if (finished()) return status_;
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }

    std::string console() {
        drain();
        return console_;
    }

    // Whether the terminal's settings are as they were before the run.
    bool terminalasbefore(std::string* what) const {
        termios now{};
        if (::tcgetattr(slave_, &now) != 0) {
            *what = "tcgetattr failed";
            return false;
        }
        if (now.c_iflag != before_.c_iflag) *what += " input modes";
        if (now.c_oflag != before_.c_oflag) *what += " output modes";
        if (now.c_cflag != before_.c_cflag) *what += " control modes";
        if (now.c_lflag != before_.c_lflag) *what += " local modes (echo, canonical, signals)";
        if (now.c_cc[VMIN] != before_.c_cc[VMIN] || now.c_cc[VTIME] != before_.c_cc[VTIME])
            *what += " VMIN/VTIME";
        return what->empty();
    }

private:
    bool finished() {
        drain();
        if (ended_) return true;
        int wstatus = 0;
        if (::waitpid(pid_, &wstatus, WNOHANG) != pid_) return false;
        ended_ = true;
        status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        drain();
        return true;
    }
    void drain() {
        if (err_ < 0) return;
        char buf[4096];
        ssize_t n = 0;
        while ((n = ::read(err_, buf, sizeof buf)) > 0)
            console_.append(buf, static_cast<size_t>(n));
    }

    const xserver* x_ = nullptr;
    int master_ = -1;
    int slave_ = -1;
    int err_ = -1;
    pid_t pid_ = -1;
    termios before_{};
    bool ended_ = false;
    int status_ = -1;
    std::string console_;
};

struct clockcase {
    const char* name;
    std::vector<std::string> args;
};

class ClockSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef TESTCARD_HAVE_SDL
        GTEST_SKIP() << "this build has no screen layer";
#endif
        if (!installed("Xvfb") || !installed("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed here";
    }
};

TEST_F(ClockSignalTest, EndsWithTheStatusAndGivesTheTerminalAndTheScreenBack) {
    // One screen for all runs: each must find it as the one before left it. 1024 x 768, so
    // that the 640 x 480 and 320 x 200 pictures are scaled on it.
    xserver x(1024, 768);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    const std::string size = x.rootsize();
    ASSERT_EQ(size, "1024 768\n");

    const clockcase cases[] = {
        {"full screen", {"VGA"}},
        {"window", {"VGA", "--window"}},
        {"320 x 200", {"CGA", "CGAC0", "--time", "23:59:59"}},
    };
    for (const clockcase& c : cases) {
        for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(c.name) + ", SIG" + sigabbrev_np(signo));
            session card(x, c.args);
            ASSERT_GT(card.pid(), 0);
            const std::string window = card.window();
            ASSERT_FALSE(window.empty()) << "no window came: " << card.console();
            std::this_thread::sleep_for(300ms);  // well into the clock
            ASSERT_EQ(::kill(card.pid(), signo), 0);
            EXPECT_EQ(card.wait(), 128 + signo) << card.console();
            EXPECT_EQ(card.console(), "");
            std::string changed;
            EXPECT_TRUE(card.terminalasbefore(&changed))
                << "the terminal's" << changed << " differ from before the run";
            EXPECT_EQ(x.run("xdotool search --onlyvisible --pid " + std::to_string(card.pid())), "")
                << "the window is still there";
            EXPECT_EQ(x.rootsize(), size) << "the screen was left in another size";
        }
    }

    // And the screen is free for the next run, which a key ends as usual.
    session last(x, {"VGA"});
    ASSERT_FALSE(last.window().empty()) << last.console();
    x.run("xdotool key Return");
    EXPECT_EQ(last.wait(), 0) << last.console();
}

// A display that does not answer: the run gives up after its bound (10 s, within which
// `startup` leaves room to spare) with one line and status 254, as when there is no
// display, and leaves the terminal as it found it.
void expectgivenup(session& card) {
    EXPECT_EQ(card.wait(startup), 254) << card.console();
    EXPECT_EQ(card.console(), "testcard: the display does not answer\n");
    std::string changed;
    EXPECT_TRUE(card.terminalasbefore(&changed))
        << "the terminal's" << changed << " differ from before the run";
}

// At the start: a server that takes the connection and never answers.
TEST_F(ClockSignalTest, AServerThatNeverAnswersEndsTheRunWith254) {
    silentdisplay silent;
    ASSERT_FALSE(silent.display().empty()) << "no free display number";
    session card(silent.display(), {"VGA"});
    ASSERT_GT(card.pid(), 0);
    expectgivenup(card);
}

// Later: a server that stops answering while the clock runs, so that the next present
// waits for it.
TEST_F(ClockSignalTest, AServerThatStopsAnsweringEndsTheRunWith254) {
    xserver x(640, 480);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    session card(x, {"VGA"});
    ASSERT_FALSE(card.window().empty()) << card.console();
    x.freeze();
    expectgivenup(card);
}

#if TESTCARD_HAVE_X11
// SDL wakes its own wait with an event sent to its window over a connection of its own.
// One that reaches the server after the window was destroyed (a key that ends the run
// came during the wait) comes back as BadWindow, and that must not end the program;
// every other X error still reaches the handler that was there before.
int xerrors = 0;
unsigned char lastrequest = 0;
int recordxerror(Display* /*display*/, XErrorEvent* e) {
    ++xerrors;
    lastrequest = e->request_code;
    return 0;
}

TEST(XErrorTest, AnEventForAWindowThatIsGoneIsDroppedAndOtherErrorsGoOn) {
    if (!installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed here";
    xserver x(320, 240);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    ASSERT_EQ(::setenv("DISPLAY", x.display().c_str(), 1), 0);
    XSetErrorHandler(recordxerror);
    platform::toleratex11();
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(d, gone);
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = gone;
    wake.xclient.format = 8;
    XSendEvent(d, gone, False, NoEventMask, &wake);
    XSync(d, False);
    EXPECT_EQ(xerrors, 0) << "the event for the window that is gone was reported";
    XMapWindow(d, gone);
    XSync(d, False);
    EXPECT_EQ(xerrors, 1) << "another error did not reach the handler before";
    EXPECT_EQ(lastrequest, X_MapWindow);
    XCloseDisplay(d);
}
#endif

}  // namespace
