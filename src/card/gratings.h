// The grating and the badge, shared by the grating row and the corner badges.
#pragma once

#include <cstdint>

// A black box (x1..x2, y1..y2, all inclusive, x1 <= x2, y1 <= y2) with white vertical
// stripes: one stripe unit s = cardw / (220 * fineness) of white at the end of every
// period of 4s, counted from x1. Leaves the fill solid in colour 15 and the drawing
// colour as it was.
void grating(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t fineness);

// The emblem centred on the whole unit position (X, Y): a white disc of radius 2 units
// behind a black 2 x 2 unit square holding a fineness-3 grating on top, a white cross in
// the middle and a fineness-4 grating below, with "3" and "4" in black to its left.
// Leaves the drawing colour 0 and the fill solid in colour 15.
void badge(int16_t X, int16_t Y);
