#include "select/ask.h"

#include "platform/bios.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "run/shared.h"
#include "select/tables.h"

namespace {

// Each menu is written in one piece and leaves the cursor right after its prompt, where
// the answer is echoed.
const char drivermenu[] =
    "\r\n"
    "        Select graph driver:\r\n"
    "0. CGA       1. MCGA      2. EGA       3. EGA64     4. EGAMONO\r\n"
    "5. IBM8514   6. HGC       7. ATT400    8. VGA       9. PC3270\r\n"
    "        Enter # of the item or ENTER to detect: ";

const char modemenu[] =
    "\r\n"
    "        Select graph mode:\r\n"
    "0. CGAC0     1. CGAC1     2. CGAC2     3. CGAC3     4. CGAHI\r\n"
    "5. MCGAC0    6. MCGAC1    7. MCGAC2    8. MCGAC3    9. MCGAMED\r\n"
    "A. MCGAHI    B. EGALO     C. EGAHI     D. EGA64LO   E. EGA64HI\r\n"
    "F. EGAMONOHI G. HGCHI     H. ATT400C0  I. ATT400C1  J. ATT400C2\r\n"
    "K. ATT400C3  L. ATT400MED M. ATT400HI  N. VGALO     O. VGAMED\r\n"
    "P. VGAHI     Q. PC3270HI  R. IBM8514LO S. IBM8514HI\r\n"
    "        Enter # of the item or ENTER for default: ";

// Only the character code of a keystroke counts; keys without one give 0.
int16_t readchar() { return static_cast<int16_t>(bioskey(0) & 0xFFU); }

// Returns 0 after ESC, 1 once a driver (or detection) is chosen.
int16_t choosedriver() {
    biosputs(drivermenu);
    for (;;) {
        const int16_t c = readchar();
        if (c == keychar::esc) return 0;
        if (c >= '0' && c <= '9') {
            const driverrow& row = drivertable[c - '0'];
            graphdriver = row.driver;
            graphmode = row.defaultmode;
            biosputs(row.name);
            biosputs("\r\n");
            return 1;
        }
        if (c == keychar::enter) {
            graphdriver = drivercode::detect;
            graphmode = 0;
            biosputs("DETECT\r\n");
            return 1;
        }
    }
}

void choosemode() {
    biosputs(modemenu);
    for (;;) {
        int16_t c = readchar();
        if (c >= 'a' && c <= 'z') c = static_cast<int16_t>(c - 32);
        int16_t row = -1;
        if (c >= '0' && c <= '9') row = static_cast<int16_t>(c - '0');
        if (c >= 'A' && c <= 'S') row = static_cast<int16_t>(c - 55);
        if (row >= 0) {
            graphmode = modetable[row].mode;
            biosputs(modetable[row].name);
            biosputs("\r\n");
            return;
        }
        if (c == keychar::enter || c == keychar::esc) {
            // The mode stays the driver's default, or 0 after DETECT.
            biosputs("DEFAULT\r\n");
            return;
        }
    }
}

}  // namespace

int16_t askdialogue() {
    if (choosedriver() == 0) return 0;
    choosemode();
    delay(300);
    return 1;
}
