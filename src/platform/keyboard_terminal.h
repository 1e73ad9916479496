// The keyboard when standard input is a terminal: one key press is one keystroke.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/keys.h"
#include "platform/services.h"

namespace platform {

struct keystroke {
    uint16_t code;
    uint8_t length;  // the bytes of input it took, at least 1
};

// Turns the bytes a terminal sends into keystrokes. Pure: it knows nothing of time or
// files; whoever reads the terminal calls pause() when no byte has followed within a
// short wait, which is how a lone ESC is told from the start of a sequence.
//
// Every byte fed ends up in exactly one keystroke, and the bytes of the keystrokes, in
// order, are the bytes fed. Decoding:
// - ESC [ or ESC O, parameter bytes (0x30-0x3F), intermediate bytes (0x20-0x2F) and a
//   final byte (0x40-0x7E): one keystroke, the cursor or function key it names, else
//   keycode::other. ESC [ [ and one more byte is a function key of the Linux console.
// - ESC and any other byte (a character, UTF-8 included): Alt with that key, other.
// - ESC, ESC: a lone ESC, and the second one starts afresh.
// - ESC with nothing after it before the pause: a lone ESC (27).
// - A UTF-8 lead byte and its continuation bytes: one keystroke, other. A lead byte cut
//   short (by the pause or a byte that does not continue it), a stray continuation byte
//   and the bytes UTF-8 never uses (C0, C1, F5-FF): one keystroke each, other.
// - CR and LF: Enter (13). NUL: keycode::nul. Any other ASCII byte: its own code.
// - A sequence still unfinished after maxlength bytes is ended there, as other.
class keydecoder {
public:
    static constexpr uint8_t maxlength = 32;

    // Takes the next byte. It completes up to two keystrokes (a held sequence that the
    // byte breaks, and the byte itself).
    void feed(uint8_t byte);
    // No byte came within the short wait, or the input ended: what is held becomes a
    // keystroke.
    void pause();

    // Whether bytes are held that the next byte may still complete.
    bool holding() const { return held_ > 0; }
    bool ready() const { return !keys_.empty(); }
    const keystroke& next() const { return keys_.front(); }
    keystroke take();

private:
    void start(uint8_t byte);
    void emit(uint16_t code, uint8_t length);
    void emitheld(uint16_t code);  // the held bytes as one keystroke
    uint16_t sequencekey() const;  // the key the complete held sequence names

    uint8_t seq_[maxlength] = {};
    uint8_t held_ = 0;
    uint8_t want_ = 0;  // for UTF-8: the length the held character will have
    std::deque<keystroke> keys_;
};

// Reads keystrokes from a terminal. The terminal is put into non-canonical mode without
// echo (signals from the keyboard stay on, so Ctrl+C still interrupts) only while a
// keystroke is awaited, and given back as it was on every way out of the wait: a
// keystroke, an exception, a signal that ends the run (through the signal handlers'
// restore steps) and a stop (SIGTSTP gives it back, SIGCONT takes it again). Bytes after
// the keystroke stay with the terminal, so they reach whoever reads it next.
class terminalkeys final : public keyboard {
public:
    explicit terminalkeys(int fd);
    uint16_t wait() override;
    uint16_t peek() override;

private:
    // Reads bytes until a keystroke is decoded or the input ends. `block`: wait for
    // the first byte rather than return when none is there.
    void fill(bool block);

    int fd_;
    bool ended_ = false;
    keydecoder decoder_;
};

// The keyboard on standard input, for start-up to use when standard input is a terminal.
keyboard& terminalkeyboard();

}  // namespace platform
