// The graphics kit: drivers, initialisation and the drawing operations the card uses.
//
// Coordinates are pixels with (0, 0) at the top-left corner, x to the right, y down.
// Colours are colour numbers (palette indices) as the program computes them; the kit
// reduces a number that the mode lacks when it paints (see reducecolour in drivers.h).
// Every drawing operation clips to the screen and is safe for any int16_t argument.
#pragma once

#include <cstdint>

// One built-in display driver; the kit knows the six of them, registerdriver makes
// one usable by initgraph.
struct kitdriver;

extern const kitdriver attdriver;
extern const kitdriver cgadriver;
extern const kitdriver egavgadriver;
extern const kitdriver hercdriver;
extern const kitdriver ibm8514driver;
extern const kitdriver pc3270driver;

// Driver codes of the kit, as graphdriver holds them: 0 asks initgraph to detect the
// adapter, 1 to 10 name a driver.
namespace drivercode {
enum : int16_t {
    detect = 0,
    cga = 1,
    mcga = 2,
    ega = 3,
    ega64 = 4,
    egamono = 5,
    ibm8514 = 6,
    hgc = 7,
    att400 = 8,
    vga = 9,
    pc3270 = 10,
};
}  // namespace drivercode

// Mode numbers of the kit, as graphmode holds them; each counts within its driver.
namespace modecode {
enum : int16_t {
    cgac0 = 0, cgac1 = 1, cgac2 = 2, cgac3 = 3, cgahi = 4,
    mcgac0 = 0, mcgac1 = 1, mcgac2 = 2, mcgac3 = 3, mcgamed = 4, mcgahi = 5,
    egalo = 0, egahi = 1,
    ega64lo = 0, ega64hi = 1,
    egamonohi = 0,
    ibm8514lo = 0, ibm8514hi = 1,
    hgchi = 0,
    att400c0 = 0, att400c1 = 1, att400c2 = 2, att400c3 = 3, att400med = 4, att400hi = 5,
    vgalo = 0, vgamed = 1, vgahi = 2,
    pc3270hi = 0,
};
}  // namespace modecode

// Error codes of the kit, as graphresult reports them.
enum : int16_t {
    errnone = 0,
    errnotinstalled = -1,
    errnotdetected = -2,
    errdrivernotfound = -3,
    errbaddriver = -4,
    errnodrivermem = -5,
    errnoscanmem = -6,
    errnofloodmem = -7,
    errfontnotfound = -8,
    errnofontmem = -9,
    errinvalidmode = -10,
    errgeneral = -11,
    errio = -12,
    errbadfont = -13,
    errbadfontnumber = -14,
    errbadprinterinit = -16,
    errprinternotlinked = -17,
    errbadversion = -18,
};

// Makes a built-in driver known to the kit. Returns a non-negative handle, or a negative
// error code when the driver is not one of the six.
int16_t registerdriver(const kitdriver& driver);

// Switches to graphics. *graphdriver 0 detects: it becomes the code of the adapter found
// and *graphmode the kit's choice for it. Codes 1 to 10 use that driver with *graphmode.
// The directory of driver files is not used: every driver is built in. The outcome is
// read with graphresult.
void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* driverpath);

// Takes mode `mode` of the driver in use anew: the screen is cleared and the drawing
// state is as initgraph leaves it. A mode drawn at the output's own size (--native)
// takes the size the output has now. Refused (graphresult) in text mode or for a mode
// the driver lacks. Without memory for the new picture, or with a display that cannot
// show it, the mode in force stays as it was, picture and all.
void setgraphmode(int16_t mode);

// 1 when the output has changed size since the mode was taken, for a mode drawn at the
// output's own size (--native); else 0. setgraphmode then takes the new size.
int16_t graphresized();

// The code of the last error (0 for none); reading it resets it to 0.
int16_t graphresult();

// The message for an error code, in static storage (valid until the next call).
const char* grapherrormsg(int16_t errorcode);

// Gives the screen back in the state initgraph found it. Nothing is drawn afterwards.
void restorecrtmode();

int16_t getmaxx();
int16_t getmaxy();
int16_t getmaxcolor();
void getaspectratio(int16_t* xasp, int16_t* yasp);

// font 0 (the built-in 8 x 8 font) and direction 0 (horizontal) are the ones the kit has;
// charsize 1 to 10 magnifies each cell to 8 * charsize pixels square.
void settextstyle(int16_t font, int16_t direction, int16_t charsize);
// Only solid one-pixel lines are drawn; the call is accepted for completeness.
void setlinestyle(int16_t linestyle, uint16_t upattern, int16_t thickness);
void setcolor(int16_t colour);
// Pattern 0 fills with colour 0, 1 is solid, 2 to 11 are hatches and dots. A pattern
// above 11 (or below 0) is refused and changes nothing, neither pattern nor colour.
void setfillstyle(int16_t pattern, int16_t colour);
// A user 8 x 8 pattern anchored to the screen: row y % 8 uses pattern[y % 8], bit 7 is
// x % 8 == 0. 1-bits paint the colour, 0-bits paint colour 0. Refused, changing nothing,
// when the colour is not a colour of the mode (above getmaxcolor).
void setfillpattern(const uint8_t* upattern, int16_t colour);

// Fills the rectangle between the two corners, both included, in any order.
void bar(int16_t left, int16_t top, int16_t right, int16_t bottom);
// The segment between the two points, both included, in the drawing colour.
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// The outline arc from stangle to endangle (degrees, counter-clockwise from 3 o'clock).
void ellipse(int16_t x, int16_t y, int16_t stangle, int16_t endangle, int16_t xradius,
             int16_t yradius);
// Fills the ellipse with the fill, then draws its whole outline in the drawing colour.
void fillellipse(int16_t x, int16_t y, int16_t xradius, int16_t yradius);
// Fills the 4-connected region around the seed that holds no pixel of the border colour.
void floodfill(int16_t x, int16_t y, int16_t border);
// The text with the top-left corner of its first cell at (x, y); only set pixels paint.
void outtextxy(int16_t x, int16_t y, const char* text);
void putpixel(int16_t x, int16_t y, int16_t colour);
