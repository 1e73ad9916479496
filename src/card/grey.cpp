#include "card/card.h"

void greywedge() {}
void steprow() {}
