#include "select/tables.h"

const driverrow drivertable[10] = {
    {"CGA", 1, 1},     {"MCGA", 2, 1}, {"EGA", 3, 1},    {"EGA64", 4, 1}, {"EGAMONO", 5, 0},
    {"IBM8514", 6, 1}, {"HGC", 7, 0},  {"ATT400", 8, 1}, {"VGA", 9, 2},   {"PC3270", 10, 0},
};

const moderow modetable[29] = {
    {"CGAC0", 0},     {"CGAC1", 1},     {"CGAC2", 2},    {"CGAC3", 3},     {"CGAHI", 4},
    {"MCGAC0", 0},    {"MCGAC1", 1},    {"MCGAC2", 2},   {"MCGAC3", 3},    {"MCGAMED", 4},
    {"MCGAHI", 5},    {"EGALO", 0},     {"EGAHI", 1},    {"EGA64LO", 0},   {"EGA64HI", 1},
    {"EGAMONOHI", 0}, {"HGCHI", 0},     {"ATT400C0", 0}, {"ATT400C1", 1},  {"ATT400C2", 2},
    {"ATT400C3", 3},  {"ATT400MED", 4}, {"ATT400HI", 5}, {"VGALO", 0},     {"VGAMED", 1},
    {"VGAHI", 2},     {"PC3270HI", 0},  {"IBM8514LO", 0}, {"IBM8514HI", 1},
};
