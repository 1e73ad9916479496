// Back ends of the keyboard and time services, chosen at start-up (and by tests).
#pragma once

#include <cstdint>

#include "platform/bios.h"

namespace platform {

// Keystrokes while the screen is in text mode.
class keyboard {
public:
    virtual ~keyboard() = default;
    // Waits for a keystroke and takes it. At the end of input it answers ESC (27) from
    // then on, so that a menu gives up rather than waiting for ever.
    virtual uint16_t wait() = 0;
    // The waiting keystroke's code without taking it, or 0.
    virtual uint16_t peek() = 0;
};

class timesource {
public:
    virtual ~timesource() = default;
    virtual void now(timeofday& t) = 0;
    virtual void pause(uint32_t milliseconds) = 0;
};

void usekeyboard(keyboard* k);
void usetimesource(timesource* t);
timesource& currenttimesource();

// The standard back ends: standard input as the keyboard; the local time of day, or a
// fixed time when one is given, and a real pause.
keyboard& stdinkeyboard();
timesource& systemtime();
void fixtime(const timeofday& t);

}  // namespace platform
