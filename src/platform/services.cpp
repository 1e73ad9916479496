// The standard keyboard and time back ends.
#include "platform/services.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/keys.h"

namespace platform {
namespace {

// Standard input, a byte a keystroke. The terminal keyboard (raw mode, key decoding)
// replaces it where standard input is a terminal.
class stdinkeys final : public keyboard {
public:
    uint16_t wait() override {
        if (ended_) return keychar::esc;
        unsigned char c = 0;
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n == 1) return c;
            if (n < 0 && errno == EINTR) continue;
            ended_ = true;
            return keychar::esc;
        }
    }

    uint16_t peek() override {
        if (ended_) return keychar::esc;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return 0;
        return keychar::esc;  // something is there; what it is only wait() tells
    }

private:
    bool ended_ = false;
};

class systemclock final : public timesource {
public:
    void now(timeofday& t) override {
        if (fixed_) {
            t = fixedtime_;
            return;
        }
        timespec ts{};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        std::tm local{};
        const time_t secs = ts.tv_sec;
        ::localtime_r(&secs, &local);
        t.hour = static_cast<uint8_t>(local.tm_hour);
        t.minute = static_cast<uint8_t>(local.tm_min);
        // A leap second shows as 59, the field's largest value.
        t.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
        t.hundredths = static_cast<uint8_t>(ts.tv_nsec / 10000000);
    }

    void pause(uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    void fix(const timeofday& t) {
        fixed_ = true;
        fixedtime_ = t;
    }

private:
    bool fixed_ = false;
    timeofday fixedtime_{};
};

systemclock theclock;
stdinkeys thekeys;

}  // namespace

keyboard& stdinkeyboard() { return thekeys; }
timesource& systemtime() { return theclock; }
void fixtime(const timeofday& t) { theclock.fix(t); }

}  // namespace platform
