#include "platform/startup.h"
#include "run/run.h"

int main(int argc, char** argv) {
    const int early = platform::start(argc, argv);
    if (early >= 0) return early;
    return platform::finish(testcardmain(argc, argv));
}
