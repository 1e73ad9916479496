// The card's elements, drawn once in a fixed order. Each element is a straight run of
// graphics operations; the drawing colour and fill one element leaves are what the next
// one inherits, so the order decides the picture.
#pragma once

#include <cstdint>

// Draws the elements from the background up to the driver caption, in order.
void drawcard();

// Base layer and frame.
void background();   // the whole screen in the background colour
void disc();         // the white disc of radius 8 units with a black outline
void discwindows();  // three background-coloured bars over the disc
void grid();         // white lines at every whole unit, across the whole screen
void border();       // the screen's four edges, in the colour the centre box leaves
