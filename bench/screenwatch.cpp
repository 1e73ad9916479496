// Watches an X screen's pixels, for the figures that only the display can give.
//
//   screenwatch first COMMAND [ARG...]
//       Starts COMMAND and prints the milliseconds from just before its start until the
//       screen's middle row first differs from what it showed before, then ends COMMAND
//       (SIGTERM) and waits for it.
//   screenwatch ticks N
//       For a clock already running on the screen: finds the pixels that change at a
//       tick (two grabs of the whole screen across one), then, for N ticks, prints how
//       many milliseconds after the wall clock's second (CLOCK_REALTIME) those pixels
//       were seen to change, and the minimum, median and maximum.
//
// Polling costs the X server a little work, so the ticks are watched closely only from
// a few milliseconds before each second; a poll is one XGetImage of the area.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct box {
    int x = 0, y = 0, w = 0, h = 0;
};

double now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The pixels of `b` on the root window, as bytes.
std::vector<char> grab(Display* dpy, const box& b) {
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), b.x, b.y, static_cast<unsigned>(b.w),
                              static_cast<unsigned>(b.h), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "screenwatch: XGetImage failed\n");
        std::exit(1);
    }
    std::vector<char> bytes(image->data,
                            image->data + static_cast<size_t>(image->bytes_per_line) *
                                              static_cast<size_t>(image->height));
    XDestroyImage(image);
    return bytes;
}

void sleepfor(double seconds) {
    if (seconds <= 0) return;
    timespec t{static_cast<time_t>(seconds),
               static_cast<long>((seconds - static_cast<double>(static_cast<time_t>(seconds))) * 1e9)};
    nanosleep(&t, nullptr);
}

int first(Display* dpy, char** command) {
    const int width = DisplayWidth(dpy, DefaultScreen(dpy));
    const int height = DisplayHeight(dpy, DefaultScreen(dpy));
    const box middle{0, height / 2, width, 1};
    const std::vector<char> before = grab(dpy, middle);
    const double start = now(CLOCK_MONOTONIC);
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        std::perror("screenwatch: exec");
        _exit(127);
    }
    int status = 0;
    double seen = -1;
    while (now(CLOCK_MONOTONIC) - start < 30) {
        if (grab(dpy, middle) != before) {
            seen = now(CLOCK_MONOTONIC);
            break;
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "screenwatch: the command ended before the screen changed\n");
            return 1;
        }
    }
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    if (seen < 0) {
        std::fprintf(stderr, "screenwatch: the screen did not change within 30 s\n");
        return 1;
    }
    std::printf("%.3f\n", (seen - start) * 1e3);
    return 0;
}

// The bounding box of the bytes that differ between two grabs of the whole screen.
box changedbox(const std::vector<char>& a, const std::vector<char>& b, int width, int height) {
    const size_t line = a.size() / static_cast<size_t>(height);
    const size_t pixel = line / static_cast<size_t>(width);
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * line + static_cast<size_t>(x) * pixel;
            if (std::memcmp(&a[i], &b[i], pixel) != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

int ticks(Display* dpy, int count) {
    const int width = DisplayWidth(dpy, DefaultScreen(dpy));
    const int height = DisplayHeight(dpy, DefaultScreen(dpy));
    const box all{0, 0, width, height};
    // Two grabs half way between seconds, one second apart: the seconds field differs.
    sleepfor(1.5 - (now(CLOCK_REALTIME) - static_cast<double>(static_cast<time_t>(now(CLOCK_REALTIME)))));
    const std::vector<char> a = grab(dpy, all);
    sleepfor(1.0);
    const std::vector<char> b = grab(dpy, all);
    const box field = changedbox(a, b, width, height);
    if (field.w == 0) {
        std::fprintf(stderr, "screenwatch: nothing on the screen changed in a second\n");
        return 1;
    }
    std::printf("watching %dx%d at %d,%d\n", field.w, field.h, field.x, field.y);
    std::vector<double> late;
    std::vector<char> shown = grab(dpy, field);
    while (static_cast<int>(late.size()) < count) {
        // Idle until 5 ms before the next second, then poll.
        const double t = now(CLOCK_REALTIME);
        const double next = static_cast<double>(static_cast<time_t>(t)) + 1.0;
        sleepfor(next - t - 0.005);
        const std::vector<char> before = grab(dpy, field);
        if (before != shown) shown = before;  // changed while idle: not a tick to time
        for (;;) {
            std::vector<char> g = grab(dpy, field);
            const double at = now(CLOCK_REALTIME);
            if (g != shown) {
                const double ms = (at - next) * 1e3;
                if (ms >= 0 && ms < 500) {
                    late.push_back(ms);
                    std::printf("%.3f\n", ms);
                    std::fflush(stdout);
                }
                shown = std::move(g);
                break;
            }
            if (at - next > 0.5) break;  // no tick this second
        }
    }
    std::sort(late.begin(), late.end());
    std::printf("ticks %zu  min %.3f  median %.3f  max %.3f ms\n", late.size(), late.front(),
                late[late.size() / 2], late.back());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "first") != 0 && std::strcmp(argv[1], "ticks") != 0)) {
        std::fprintf(stderr, "usage: screenwatch first COMMAND [ARG...] | screenwatch ticks N\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "screenwatch: cannot open the display\n");
        return 1;
    }
    const int status = std::strcmp(argv[1], "first") == 0 ? first(dpy, argv + 2)
                                                          : ticks(dpy, std::atoi(argv[2]));
    XCloseDisplay(dpy);
    return status;
}
