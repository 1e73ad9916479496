// The terminal keystroke decoder, two ways.
//
// Input: a first byte whose bit 0 chooses the property.
//
// Bit 0 clear, arbitrary bytes: bits 1-3 give m, the next m bytes a mask of pauses (bit
// i of the mask, taken cyclically, says that no byte followed byte i within the wait),
// the rest is what the terminal sent. Every byte must end up in exactly one keystroke, in
// order, and nothing may stay held after the final pause; no keystroke reads as "none"
// (0) or is longer than the decoder's limit; a feed completes at most two keystrokes and
// a pause at most one; and what a keystroke says must fit its bytes where the rules leave
// no choice (a single byte, ESC alone, a UTF-8 character, ESC never joined with ESC).
//
// Bit 0 set, key presses: each following byte picks one key press from a table of what
// terminals send for keys (bit 7 adds a pause after it, as a slow typist would). The
// concatenation must decode into exactly as many keystrokes as there were presses, each
// with its key's code and its encoding's length.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/keyboard_terminal.h"
#include "support.h"

namespace {

using platform::keydecoder;
using platform::keystroke;
namespace key = keycode;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_keys: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

bool isutf8lead(uint8_t b) {
    return b >= 0xC2 && b <= 0xF4;
}
bool iscontinuation(uint8_t b) {
    return (b & 0xC0U) == 0x80U;
}

// What a keystroke must say about its own bytes, where the rules fix it.
void fits(const keystroke& k, const uint8_t* bytes) {
    const uint8_t first = bytes[0];
    if (k.length == 1) {
        if (first == '\r' || first == '\n')
            check(k.code == key::enter, "CR or LF is not Enter");
        else if (first == 0)
            check(k.code == key::nul, "NUL is not its key");
        else if (first == keychar::esc)
            check((k.code & 0xFFU) == keychar::esc, "a lone ESC is not ESC");
        else if (first < 0x80)
            check(k.code == first, "an ASCII byte is not its own code");
        else
            check(k.code == key::other, "a byte outside ASCII is a key");
        return;
    }
    if (first == keychar::esc) {
        check(bytes[1] != keychar::esc, "ESC ESC taken as one keystroke");
        return;
    }
    // Several bytes without ESC: one UTF-8 character, lead and continuations.
    check(isutf8lead(first), "a keystroke of several bytes starts with neither ESC nor a lead");
    for (uint8_t i = 1; i < k.length; ++i)
        check(iscontinuation(bytes[i]), "a UTF-8 keystroke holds a byte that does not continue");
    check(k.code == key::other, "a UTF-8 character is a key");
}

void arbitrary(fuzzsupport::reader& in) {
    const size_t m = (in.byte() >> 1U) & 7U;
    uint8_t mask[7] = {};
    for (size_t i = 0; i < m; ++i) mask[i] = in.byte();
    std::vector<uint8_t> stream;
    while (!in.empty()) stream.push_back(in.byte());

    keydecoder d;
    size_t accounted = 0;  // bytes of the stream in keystrokes taken so far
    auto takeall = [&](size_t most, const char* what) {
        size_t n = 0;
        while (d.ready()) {
            const keystroke k = d.take();
            ++n;
            check(k.code != 0, "a keystroke reads as none");
            check(k.length >= 1 && k.length <= keydecoder::maxlength,
                  "keystroke length out of range");
            check(accounted + k.length <= stream.size(), "a keystroke of bytes never fed");
            fits(k, stream.data() + accounted);
            accounted += k.length;
        }
        check(n <= most, what);
    };
    for (size_t i = 0; i < stream.size(); ++i) {
        d.feed(stream[i]);
        takeall(2, "one byte completed more than two keystrokes");
        const size_t held = i + 1 - accounted;
        check(d.holding() == (held > 0), "holding() disagrees with the bytes held");
        check(held <= keydecoder::maxlength, "more bytes held than a sequence may have");
        if (m > 0 && ((mask[(i / 8) % m] >> (i % 8)) & 1U) != 0) {
            d.pause();
            takeall(1, "a pause completed more than one keystroke");
            check(!d.holding() && accounted == i + 1, "bytes still held after a pause");
        }
    }
    d.pause();
    takeall(1, "the final pause completed more than one keystroke");
    check(!d.holding(), "bytes still held at the end");
    check(accounted == stream.size(), "not every byte ended up in a keystroke");
}

// What terminals send for keys, and the keystroke each must give.
struct press {
    const char* bytes;
    uint8_t length;
    uint16_t code;
    bool needspause;  // the bytes are a prefix of a longer key: only the wait ends them
};
#define K(s, code) \
    { s, sizeof(s) - 1, code, false }
#define KP(s, code) \
    { s, sizeof(s) - 1, code, true }
const press presses[] = {
    KP("\x1b", key::esc),
    K("\r", key::enter),
    K("\n", key::enter),
    {"\0", 1, key::nul, false},
    K("\t", 9),
    K("\x7f", 127),
    K("\x08", 8),
    K("\x03", 3),
    K(" ", ' '),
    K("0", '0'),
    K("8", '8'),
    K("a", 'a'),
    K("P", 'P'),
    K("s", 's'),
    K("~", '~'),
    K("[", '['),
    K("O", 'O'),
    K("\x1b[A", key::up),
    K("\x1b[B", key::down),
    K("\x1b[C", key::right),
    K("\x1b[D", key::left),
    K("\x1bOA", key::up),
    K("\x1bOD", key::left),
    K("\x1b[1;5A", key::up),
    K("\x1b[1;2D", key::left),
    K("\x1b[H", key::home),
    K("\x1b[F", key::end),
    K("\x1bOH", key::home),
    K("\x1b[1~", key::home),
    K("\x1b[4~", key::end),
    K("\x1b[2~", key::insert),
    K("\x1b[3~", key::del),
    K("\x1b[3;5~", key::del),
    K("\x1b[5~", key::pageup),
    K("\x1b[6~", key::pagedown),
    K("\x1b[E", key::centre),
    K("\x1b[Z", key::backtab),
    K("\x1bOP", key::f1),
    K("\x1bOQ", key::f2),
    K("\x1bOR", key::f3),
    K("\x1bOS", key::f4),
    K("\x1b[11~", key::f1),
    K("\x1b[15~", key::f5),
    K("\x1b[17~", key::f6),
    K("\x1b[18~", key::f7),
    K("\x1b[19~", key::f8),
    K("\x1b[20~", key::f9),
    K("\x1b[21~", key::f10),
    K("\x1b[23~", key::f11),
    K("\x1b[24~", key::f12),
    K("\x1b[24;2~", key::f12),
    K("\x1b[[A", key::f1),
    K("\x1b[[E", key::f5),
    K("\x1b[99~", key::other),
    K("\x1b[200~", key::other),
    K("\x1bx", key::other),
    K("\x1b"
      "8",
      key::other),
    K("\x1b\xc3\xa9", key::other),
    K("\xc3\xa9", key::other),
    K("\xe2\x82\xac", key::other),
    K("\xf0\x9f\x98\x80", key::other),
    K("\xc0", key::other),
    K("\xff", key::other),
    K("\x80", key::other),
    KP("\xc3", key::other),
    KP("\xe2\x82", key::other),
    KP("\x1b[", key::other),
    KP("\x1b[1;", key::other),
    KP("\x1bO", key::other),
};
#undef K
#undef KP
constexpr size_t presscount = sizeof presses / sizeof presses[0];

void keypresses(fuzzsupport::reader& in) {
    std::vector<const press*> typed;
    std::vector<bool> paused;
    keydecoder d;
    std::vector<keystroke> got;
    auto takeall = [&] {
        while (d.ready()) got.push_back(d.take());
    };
    while (!in.empty()) {
        const uint8_t b = in.byte();
        const press& p = presses[(b & 0x7FU) % presscount];
        typed.push_back(&p);
        for (uint8_t i = 0; i < p.length; ++i) {
            d.feed(static_cast<uint8_t>(p.bytes[i]));
            takeall();
        }
        if (p.needspause || (b & 0x80U) != 0) {
            d.pause();
            takeall();
        }
    }
    d.pause();
    takeall();
    if (got.size() != typed.size()) {
        std::fprintf(stderr, "fuzz_keys: %zu key presses gave %zu keystrokes\n", typed.size(),
                     got.size());
        std::abort();
    }
    for (size_t i = 0; i < typed.size(); ++i) {
        if (got[i].code == typed[i]->code && got[i].length == typed[i]->length) continue;
        std::fprintf(stderr, "fuzz_keys: key press %zu (", i);
        for (uint8_t j = 0; j < typed[i]->length; ++j)
            std::fprintf(stderr, "\\x%02X", static_cast<uint8_t>(typed[i]->bytes[j]));
        std::fprintf(stderr, ") gave code 0x%04X, length %u; wanted 0x%04X, length %u\n",
                     got[i].code, got[i].length, typed[i]->code, typed[i]->length);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::reader in(data, size);
    if (size == 0) return 0;
    if ((data[0] & 1U) == 0) {
        arbitrary(in);
    } else {
        in.byte();
        keypresses(in);
    }
    return 0;
}
