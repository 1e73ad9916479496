// The run from start to exit.
#pragma once

#include <cstdint>

// Makes the six built-in drivers known to the graphics kit, in the order ATT, CGA,
// EGAVGA, HERC, IBM8514, PC3270: the first step of the run.
void registerdrivers();

// The main routine: argv[1] and argv[2] are the driver and mode words. Returns 0 for a
// normal end, -1 for a bad name, or the (negative) graphics error code.
int16_t testcardmain(int argc, char** argv);
