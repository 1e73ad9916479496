#include "run/run.h"

#include "card/card.h"
#include "clock/clock.h"
#include "geometry/metrics.h"
#include "platform/graphics.h"
#include "run/shared.h"
#include "select/selection.h"

int16_t graphdriver;
int16_t graphmode;
int16_t errorcode;

void registerdrivers() {
    registerdriver(attdriver);
    registerdriver(cgadriver);
    registerdriver(egavgadriver);
    registerdriver(hercdriver);
    registerdriver(ibm8514driver);
    registerdriver(pc3270driver);
}

int16_t testcardmain(int argc, char** argv) {
    registerdrivers();

    graphdriver = drivercode::detect;
    graphmode = 0;
    int16_t ended = 0;
    if (selection(argc, argv, &ended) == 0) return ended;

    initgraph(&graphdriver, &graphmode, "");
    errorcode = graphresult();
    if (errorcode != 0) {
        biosputs(" Graphics System Error: ");
        biosputs(grapherrormsg(errorcode));
        biosputs("\r\n");
        return errorcode;
    }

    // The card and its clock. A card drawn at the output's own size follows the output:
    // when the clock ends because the screen changed size rather than on a key, the mode
    // is taken again at the new size and the card is drawn anew, metrics first.
    for (;;) {
        metricsstep();
        drawcard();
        if (clockstep() == 0) break;  // a key ended it
        setgraphmode(graphmode);
    }

    restorecrtmode();
    return 0;
}
