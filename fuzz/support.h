// What the harnesses share: a reader over the fuzzer's bytes, and the memory display
// layer of the tests (support/memdisplay.h), which they draw on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/memdisplay.h"

namespace fuzzsupport {

// Hands out the input a piece at a time; past the end every read gives 0, so a short
// input is just a sequence that stops early.
class reader {
public:
    reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    size_t left() const { return size_ - pos_; }

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    uint16_t word() {
        const uint16_t lo = byte();
        const uint16_t hi = byte();
        return static_cast<uint16_t>(lo | hi << 8U);
    }

    // A coordinate, radius, angle or colour: a kind byte, then two bytes of value. Kind
    // below 128: the value's low twelve bits as a signed number, -2048 to 2047, near the
    // screens of the kit, where drawing actually paints. Otherwise any 16-bit value, the
    // extremes included.
    int16_t number() {
        const uint8_t kind = byte();
        const uint16_t w = word();
        if (kind < 128) {
            const auto low = static_cast<int>((w & 0x0FFFU) ^ 0x0800U);
            return static_cast<int16_t>(low - 0x0800);
        }
        return static_cast<int16_t>(w);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzzsupport
