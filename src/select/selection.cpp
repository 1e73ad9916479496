#include "select/selection.h"

#include "run/console.h"
#include "run/run.h"
#include "select/ask.h"
#include "select/tables.h"

int16_t namecmp(const char* argument, const char* name) {
    for (;; ++argument, ++name) {
        const auto a = static_cast<uint8_t>(*argument);
        const auto n = static_cast<uint8_t>(*name);
        // Bit 5 is the case bit of a letter, so only it may differ.
        if (((a ^ n) & 0xDFU) != 0) return 1;
        if (n == 0) return 0;
        // A blank in the name against the argument's end also passes the mask; the
        // argument has no more bytes to compare, so it is too short.
        if (a == 0) return 1;
    }
}

int16_t selection(int argc, char** argv, int16_t* result) {
    if (argc >= 2) {
        if (namecmp(argv[1], "ASK") == 0) {
            if (askdialogue() == 0) {
                *result = 0;
                return 0;
            }
        } else {
            int16_t row = 0;
            while (row < 10 && namecmp(argv[1], drivertable[row].name) != 0)
                row = static_cast<int16_t>(row + 1);
            if (row == 10) {
                biosputs("Bad driver name\r\n");
                *result = -1;
                return 0;
            }
            graphdriver = drivertable[row].driver;
            graphmode = drivertable[row].defaultmode;
        }
    }
    if (argc >= 3) {
        int16_t row = 0;
        while (row < 29 && namecmp(argv[2], modetable[row].name) != 0)
            row = static_cast<int16_t>(row + 1);
        if (row == 29) {
            biosputs("Bad mode name\r\n");
            *result = -1;
            return 0;
        }
        graphmode = modetable[row].mode;
    }
    return 1;
}
