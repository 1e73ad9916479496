// What the run shares with the selection and the card: the driver and mode it runs in,
// the outcome of the graphics initialisation, and the console output. The run sequence
// itself is in run.h, which nothing below the run includes.
#pragma once

#include <cstdint>

extern int16_t graphdriver;  // 0 = detect, 1 to 10 = a driver; after initgraph the one in use
extern int16_t graphmode;    // mode within the driver
extern int16_t errorcode;    // graphresult right after initgraph

// Writes a zero-terminated text on the console, byte by byte, exactly as given.
void biosputs(const char* text);
