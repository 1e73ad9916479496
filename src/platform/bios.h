// The keyboard, console, time-of-day and pause services the program calls.
#pragma once

#include <cstdint>

// Keyboard. Command 0 waits for a keystroke and takes it; command 1 returns 0 when none
// is waiting, else the waiting keystroke's code, which stays waiting. A code is the scan
// code times 256 plus the character code; keys without a character have character 0.
// platform/keys.h names the codes.
uint16_t bioskey(int16_t command);

// Writes one byte on the console, unbuffered, exactly as given (CR and LF included):
// standard error, or the sink given to platform::useconsole.
void biosteletype(uint8_t byte);

struct timeofday {
    uint8_t hour;        // 0 to 23
    uint8_t minute;      // 0 to 59
    uint8_t second;      // 0 to 59
    uint8_t hundredths;  // 0 to 99
};
void gettime(timeofday* now);

// Pauses for `milliseconds`.
void delay(uint16_t milliseconds);
