#include "platform/keyboard_terminal.h"

#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/signals.h"
#include "platform/sigmask.h"

namespace platform {
namespace {

// How long a byte may take to follow ESC and still belong to the same key. Terminals
// send a key's sequence in one write, so anything later is a key press of its own.
constexpr int escwait = 50;  // milliseconds

// The length of the UTF-8 character that `lead` starts, or 0 when it starts none.
uint8_t utf8length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool continuation(uint8_t b) { return (b & 0xC0U) == 0x80U; }
bool finalbyte(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool parameterbyte(uint8_t b) { return b >= 0x20 && b <= 0x3F; }  // intermediates too

// The keys that a final letter names, after ESC [ or ESC O with any parameters (the
// modifiers Shift, Alt and Ctrl are not told apart).
uint16_t letterkey(uint8_t final) {
    switch (final) {
        case 'A': return keycode::up;
        case 'B': return keycode::down;
        case 'C': return keycode::right;
        case 'D': return keycode::left;
        case 'E': return keycode::centre;
        case 'F': return keycode::end;
        case 'H': return keycode::home;
        case 'P': return keycode::f1;
        case 'Q': return keycode::f2;
        case 'R': return keycode::f3;
        case 'S': return keycode::f4;
        case 'Z': return keycode::backtab;
        default: return keycode::other;
    }
}

// The keys of ESC [ number ~ (and of the ^ $ @ forms some terminals use for modifiers).
uint16_t numberedkey(int number) {
    switch (number) {
        case 1:
        case 7: return keycode::home;
        case 2: return keycode::insert;
        case 3: return keycode::del;
        case 4:
        case 8: return keycode::end;
        case 5: return keycode::pageup;
        case 6: return keycode::pagedown;
        case 11: return keycode::f1;
        case 12: return keycode::f2;
        case 13: return keycode::f3;
        case 14: return keycode::f4;
        case 15: return keycode::f5;
        case 17: return keycode::f6;
        case 18: return keycode::f7;
        case 19: return keycode::f8;
        case 20: return keycode::f9;
        case 21: return keycode::f10;
        case 23: return keycode::f11;
        case 24: return keycode::f12;
        default: return keycode::other;
    }
}

}  // namespace

keystroke keydecoder::take() {
    const keystroke k = keys_.front();
    keys_.pop_front();
    return k;
}

void keydecoder::emit(uint16_t code, uint8_t length) { keys_.push_back({code, length}); }

void keydecoder::emitheld(uint16_t code) {
    emit(code, held_);
    held_ = 0;
    want_ = 0;
}

void keydecoder::start(uint8_t byte) {
    if (byte == keychar::esc || utf8length(byte) != 0) {
        seq_[0] = byte;
        held_ = 1;
        want_ = utf8length(byte);
        return;
    }
    if (byte >= 0x80) return emit(keycode::other, 1);
    if (byte == '\r' || byte == '\n') return emit(keycode::enter, 1);
    if (byte == 0) return emit(keycode::nul, 1);
    emit(byte, 1);
}

void keydecoder::feed(uint8_t byte) {
    if (held_ == 0) return start(byte);

    // A UTF-8 character, on its own or after ESC (Alt with the character).
    if (want_ != 0) {
        if (!continuation(byte)) {
            emitheld(keycode::other);
            return start(byte);
        }
        seq_[held_++] = byte;
        if (held_ == want_) emitheld(keycode::other);
        return;
    }

    // ESC so far alone.
    if (held_ == 1) {
        if (byte == '[' || byte == 'O') {
            seq_[held_++] = byte;
            return;
        }
        if (byte == keychar::esc) {
            emitheld(keycode::esc);
            return start(byte);
        }
        if (utf8length(byte) != 0) {
            seq_[held_++] = byte;
            want_ = static_cast<uint8_t>(1 + utf8length(byte));
            return;
        }
        seq_[held_++] = byte;
        return emitheld(keycode::other);
    }

    // ESC [ or ESC O and what followed.
    const bool console = held_ == 3 && seq_[1] == '[' && seq_[2] == '[';
    if (held_ == 2 && seq_[1] == '[' && byte == '[') {
        seq_[held_++] = byte;
        return;
    }
    if (finalbyte(byte)) {
        seq_[held_++] = byte;
        return emitheld(sequencekey());
    }
    if (parameterbyte(byte) && !console) {
        seq_[held_++] = byte;
        if (held_ == maxlength) emitheld(keycode::other);
        return;
    }
    // A byte that no sequence has: what was held is one key, the byte starts anew.
    emitheld(keycode::other);
    start(byte);
}

void keydecoder::pause() {
    if (held_ == 0) return;
    if (held_ == 1 && seq_[0] == keychar::esc) return emitheld(keycode::esc);
    emitheld(keycode::other);
}

uint16_t keydecoder::sequencekey() const {
    const uint8_t final = seq_[held_ - 1];
    if (seq_[1] == '[' && seq_[2] == '[') {
        // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
        if (held_ == 4 && final >= 'A' && final <= 'E')
            return static_cast<uint16_t>(keycode::f1 + ((final - 'A') << 8));
        return keycode::other;
    }
    if (seq_[1] == 'O') {
        // The keypad in application mode: Enter and the digits.
        if (final == 'M') return keycode::enter;
        if (final >= 'p' && final <= 'y') return static_cast<uint16_t>('0' + (final - 'p'));
    }
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        if (seq_[1] != '[') return keycode::other;
        // The first parameter: digits up to ';', the final byte or anything else.
        int number = 0;
        int i = 2;
        for (; i < held_ - 1 && seq_[i] >= '0' && seq_[i] <= '9'; ++i)
            number = number < 1000 ? number * 10 + (seq_[i] - '0') : number;
        if (i == 2) return keycode::other;
        return numberedkey(number);
    }
    return letterkey(final);
}

namespace {

// The terminal the keyboard has in non-canonical mode, for the signal handlers; -1 when
// none. The settings are written before the descriptor is published and only while it
// is -1, so a handler, on this thread or another one, sees them whole.
std::atomic<int> rawfd{-1};
termios saved{};  // as the terminal was before
termios raw{};    // as the keyboard has it

void releaseterminal() {
    const int fd = rawfd.load(std::memory_order_acquire);
    if (fd >= 0) ::tcsetattr(fd, TCSANOW, &saved);
}

void retaketerminal() {
    const int fd = rawfd.load(std::memory_order_acquire);
    if (fd >= 0) ::tcsetattr(fd, TCSANOW, &raw);
}

void registersteps() {
    static bool done = false;
    if (done) return;
    done = true;
    onsignalrestore(releaseterminal);
    onsignalstop(releaseterminal, retaketerminal);
}

int setattr(int fd, const termios& t) {
    for (;;) {
        const int r = ::tcsetattr(fd, TCSANOW, &t);
        if (r == 0 || errno != EINTR) return r;
    }
}

// Non-canonical mode without echo for one scope, however the scope is left.
class rawmode {
public:
    explicit rawmode(int fd) {
        const signalsheld held = handlersheld();  // no handler between a change and its record
        termios t{};
        if (::tcgetattr(fd, &t) != 0) return;  // not a terminal after all: read as it is
        saved = t;
        // Signals from the keyboard stay on (ISIG): Ctrl+C still interrupts.
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        raw = t;
        rawfd.store(fd, std::memory_order_release);
        if (setattr(fd, raw) != 0) {
            rawfd.store(-1, std::memory_order_release);
            return;
        }
        fd_ = fd;
    }
    ~rawmode() {
        if (fd_ < 0) return;
        const signalsheld held = handlersheld();
        setattr(fd_, saved);
        rawfd.store(-1, std::memory_order_release);
    }
    rawmode(const rawmode&) = delete;
    rawmode& operator=(const rawmode&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

terminalkeys::terminalkeys(int fd) : fd_(fd) { registersteps(); }

uint16_t terminalkeys::wait() {
    if (!decoder_.ready()) fill(true);
    if (decoder_.ready()) return decoder_.take().code;
    return keycode::esc;  // the input has ended
}

uint16_t terminalkeys::peek() {
    if (!decoder_.ready()) fill(false);
    if (decoder_.ready()) return decoder_.next().code;
    return ended_ ? keycode::esc : 0;
}

void terminalkeys::fill(bool block) {
    if (ended_) return;
    const rawmode mode(fd_);
    // SIGCONT held off but inside the waits, so that a continue is noticed either before
    // a wait starts or by ending it (EINTR), never in between.
    const signalsheld held{SIGCONT};
    unsigned continued = continuations();
    // One byte at a time, so that nothing after the keystroke is taken from the terminal.
    while (!decoder_.ready()) {
        // Back from a stop, in the foreground: the shell's lines have pushed the menu's
        // prompt away, so it is shown again to say that the menu still waits.
        if (const unsigned now = continuations(); now != continued) {
            continued = now;
            if (::tcgetpgrp(fd_) == ::getpgrp()) repeatconsoleline();
        }
        const int timeout = decoder_.holding() ? escwait : block ? -1 : 0;
        const timespec wait{timeout / 1000, (timeout % 1000) * 1000000L};
        pollfd p{fd_, POLLIN, 0};
        const int r = ::ppoll(&p, 1, timeout < 0 ? nullptr : &wait, held.before());
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) {
            if (!decoder_.holding()) return;  // nothing waiting, and not to wait for
            decoder_.pause();
            continue;
        }
        uint8_t byte = 0;
        const ssize_t n = r < 0 ? -1 : ::read(fd_, &byte, 1);
        if (n == 1) {
            decoder_.feed(byte);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // End of input (the terminal hung up) or an error: from now on every wait
        // answers ESC, so that a menu gives up rather than waiting for ever.
        ended_ = true;
        decoder_.pause();
        return;
    }
}

keyboard& terminalkeyboard() {
    static terminalkeys keys(STDIN_FILENO);
    return keys;
}

}  // namespace platform
