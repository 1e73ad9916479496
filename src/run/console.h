#pragma once

// Writes a zero-terminated text on the console, byte by byte, exactly as given.
void biosputs(const char* text);
