#include "clock/clock.h"

#include "platform/bios.h"

void clockstep() { bioskey(0); }
