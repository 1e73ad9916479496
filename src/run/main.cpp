#include "platform/startup.h"
#include "run/run.h"
#include "select/selection.h"

int main(int argc, char** argv) {
    // --help lists the drivers' default modes from the selection's own table.
    const platform::earlyexit early = platform::start(argc, argv, defaultmodeof);
    if (early.now) return early.status;
    return platform::finish(testcardmain(argc, argv));
}
