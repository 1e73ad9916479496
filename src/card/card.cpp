#include "card/card.h"

void drawcard() {
    background();
    disc();
    discwindows();
    grid();
    border();
}
