/*
 * Holds the constant tables that turn a typed name or a menu key into driver and mode codes. The
 * menus index them by position and the command line searches them by name, so the row order must
 * match the menu texts.
 */
#include "select/tables.h"

#include "platform/graphics.h"

using namespace drivercode;
using namespace modecode;

const driverrow drivertable[10] = {
    {"CGA", cga, cgac1},
    {"MCGA", mcga, mcgac1},
    {"EGA", ega, egahi},
    {"EGA64", ega64, ega64hi},
    {"EGAMONO", egamono, egamonohi},
    {"IBM8514", ibm8514, ibm8514hi},
    {"HGC", hgc, hgchi},
    {"ATT400", att400, att400c1},
    {"VGA", vga, vgahi},
    {"PC3270", pc3270, pc3270hi},
};

// The menu subtracts 55 from a letter: 'A' (65) picks row 10, MCGAHI, and 'S' (83) row 28,
// IBM8514HI.
const moderow modetable[29] = {
    {"CGAC0", cgac0},         {"CGAC1", cgac1},       {"CGAC2", cgac2},
    {"CGAC3", cgac3},         {"CGAHI", cgahi},       {"MCGAC0", mcgac0},
    {"MCGAC1", mcgac1},       {"MCGAC2", mcgac2},     {"MCGAC3", mcgac3},
    {"MCGAMED", mcgamed},     {"MCGAHI", mcgahi},     {"EGALO", egalo},
    {"EGAHI", egahi},         {"EGA64LO", ega64lo},   {"EGA64HI", ega64hi},
    {"EGAMONOHI", egamonohi}, {"HGCHI", hgchi},       {"ATT400C0", att400c0},
    {"ATT400C1", att400c1},   {"ATT400C2", att400c2}, {"ATT400C3", att400c3},
    {"ATT400MED", att400med}, {"ATT400HI", att400hi}, {"VGALO", vgalo},
    {"VGAMED", vgamed},       {"VGAHI", vgahi},       {"PC3270HI", pc3270hi},
    {"IBM8514LO", ibm8514lo}, {"IBM8514HI", ibm8514hi},
};
