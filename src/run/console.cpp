/*
 * Feeds a text to biosteletype, stopping before its terminating zero.
 */
#include "run/shared.h"

#include "platform/bios.h"

void biosputs(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) biosteletype(static_cast<uint8_t>(*p));
}
