#include "card/card.h"

void gratingrow() {}
void cornerbadges() {}
