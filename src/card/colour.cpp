#include "card/card.h"

void colourbars() {}
void paletteramp() {}
void coloursteps() {}
