#include "platform/quote.h"

#include <cstdint>

namespace platform {
namespace {

bool continuation(uint8_t b) { return (b & 0xC0U) == 0x80U; }

// How many bytes the character at `at` takes when it may stand as it is: 1 for
// printable ASCII, 2 to 4 for a well-formed UTF-8 character other than a C1 control,
// 0 when it must be escaped.
size_t printable(std::string_view w, size_t at) {
    const auto b = static_cast<uint8_t>(w[at]);
    if (b >= 0x20 && b < 0x7F) return 1;
    size_t length = 0;
    uint8_t low = 0x80;  // the range the second byte must lie in
    uint8_t high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        if (b == 0xC2) low = 0xA0;  // U+0080 to U+009F are the C1 controls
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;   // no overlong forms
        if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (at + length > w.size()) return 0;
    const auto second = static_cast<uint8_t>(w[at + 1]);
    if (second < low || second > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!continuation(static_cast<uint8_t>(w[at + i]))) return 0;
    return length;
}

void escape(std::string& out, uint8_t b) {
    switch (b) {
        case '\a': out += "\\a"; return;
        case '\b': out += "\\b"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\v': out += "\\v"; return;
        case '\f': out += "\\f"; return;
        case '\r': out += "\\r"; return;
        default: break;
    }
    out += '\\';
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + ((b >> 3) & 7U));
    out += static_cast<char>('0' + (b & 7U));
}

}  // namespace

std::string quoted(std::string_view word) {
    std::string out;
    bool open = false;  // inside '...'
    size_t at = 0;
    while (at < word.size()) {
        const size_t length = printable(word, at);
        if (length == 0) {
            if (open) out += '\'';
            open = false;
            out += "$'";
            for (; at < word.size() && printable(word, at) == 0; ++at)
                escape(out, static_cast<uint8_t>(word[at]));
            out += '\'';
            continue;
        }
        if (word[at] == '\'') {
            if (open) out += '\'';
            open = false;
            out += "\\'";
        } else {
            if (!open) out += '\'';
            open = true;
            out.append(word.substr(at, length));
        }
        at += length;
    }
    if (open) out += '\'';
    return out.empty() ? "''" : out;
}

}  // namespace platform
