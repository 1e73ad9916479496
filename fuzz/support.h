// What the harnesses share: a reader over the fuzzer's bytes and a display layer that
// keeps the picture in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/display.h"
#include "platform/drivers.h"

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

// A display layer that is nothing but memory. Like the off-screen layer, no key waits at
// the first look and one waits at every later look, so a clock draws once and ends.
class memlayer final : public platform::display {
public:
    bool available() override { return present; }
    int16_t open(const platform::modeinfo& m, const platform::framebuffer& f) override {
        mode = &m;
        fb = f;
        looks = 0;
        ++opens;
        return 0;
    }
    uint16_t peekkey() override { return looks++ == 0 ? 0 : enterkey; }
    uint16_t takekey() override {
        looks = 1;
        return enterkey;
    }
    bool close(std::string&) override {
        ++closes;
        return true;
    }

    static constexpr uint16_t enterkey = 0x1C0D;
    bool present = true;
    const platform::modeinfo* mode = nullptr;
    platform::framebuffer fb;
    unsigned looks = 0;
    int opens = 0;
    int closes = 0;
};

}  // namespace fuzzsupport
