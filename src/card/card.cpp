/*
 * Paints the whole card by running its elements in sequence.
 */
#include "card/card.h"

void drawcard() {
    background();
    disc();
    discwindows();
    grid();
    greywedge();
    gratingrow();
    // Its flood fills need the drawing colour 15 that gratingrow leaves.
    steprow();
    colourbars();
    paletteramp();
    centresplit();
    cornerbadges();
    coloursteps();
    centrebox();
    border();
    drivercaption();
}
