#include "select/selection.h"

int16_t namecmp(const char*, const char*) { return 1; }

int16_t selection(int, char**, int16_t*) { return 1; }
