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

// Where biosteletype's bytes go: each byte is handed to `sink`, in order, one call a
// byte. nullptr (the start) means standard error, unbuffered. Tests and the fuzzers
// capture the console this way without touching file descriptors.
void useconsole(void (*sink)(uint8_t byte));
timesource& currenttimesource();

// Writes the console's last line again, after a carriage return: the prompt of a menu
// that waits, once the user comes back to it from a shell (Ctrl+Z, then fg), since the
// shell's own lines have pushed it out of sight. Nothing when the line is empty or too
// long to have been kept.
void repeatconsoleline();

// The standard back ends: standard input as the keyboard; the local time of day, or a
// fixed time when one is given, and a real pause.
keyboard& stdinkeyboard();
timesource& systemtime();
void fixtime(const timeofday& t);

}  // namespace platform
