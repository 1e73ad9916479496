#include "card/card.h"

void centresplit() {}
void centrebox() {}
void drivercaption() {}
