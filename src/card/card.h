// The card's elements, drawn once in a fixed order. Each element is a straight run of
// graphics operations; the drawing colour and fill one element leaves are what the next
// one inherits, so the order decides the picture.
#pragma once

#include <cstdint>

// Draws the elements from the background up to the driver caption, in order.
void drawcard();

// Base layer and frame (base.cpp).
void background();   // the whole screen in the background colour
void disc();         // the white disc of radius 8 units with a black outline
void discwindows();  // three background-coloured bars over the disc
void grid();         // white lines at every whole unit, across the whole screen
void border();       // the screen's four edges, in the colour the centre box leaves

// Gratings and badges (gratings.cpp).
void gratingrow();    // seven labelled gratings in unit row 11
void cornerbadges();  // the four badges near the card's corners

// Grey wedge and step row (grey.cpp).
void greywedge();  // sixteen dither patches in unit row 6
void steprow();    // black and white unit columns in unit row 14

// Colour elements (colour.cpp).
void colourbars();   // 32 stripes in unit row 7
void paletteramp();  // 256 bars in unit row 10
void coloursteps();  // one bar per colour in two bands

// Centre and caption (centre.cpp).
void centresplit();    // two half-white, half-black boxes in unit rows 8 and 9
void centrebox();      // the box between them with its lines and points
void drivercaption();  // the active driver's name along the top unit row
