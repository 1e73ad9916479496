#include "select/selection.h"

#include <cstddef>

#include "run/shared.h"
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

namespace {

// The first row of a name table (rows 0, 1, ... in order) whose name the argument
// matches, or -1 when none does.
template <typename tablerow, size_t rows>
int16_t findrow(const char* argument, const tablerow (&table)[rows]) {
    const auto count = static_cast<int16_t>(rows);  // 10 or 29
    for (int16_t row = 0; row < count; row = static_cast<int16_t>(row + 1))
        if (namecmp(argument, table[row].name) == 0) return row;
    return -1;
}

}  // namespace

int16_t defaultmodeof(int16_t driver) {
    for (const driverrow& row : drivertable)
        if (row.driver == driver) return row.defaultmode;
    return -1;
}

int16_t selection(int argc, char** argv, int16_t* result) {
    if (argc >= 2) {
        if (namecmp(argv[1], "ASK") == 0) {
            if (askdialogue() == 0) {
                *result = 0;
                return 0;
            }
        } else {
            const int16_t row = findrow(argv[1], drivertable);
            if (row < 0) {
                biosputs("Bad driver name\r\n");
                *result = -1;
                return 0;
            }
            graphdriver = drivertable[row].driver;
            graphmode = drivertable[row].defaultmode;
        }
    }
    if (argc >= 3) {
        const int16_t row = findrow(argv[2], modetable);
        if (row < 0) {
            biosputs("Bad mode name\r\n");
            *result = -1;
            return 0;
        }
        graphmode = modetable[row].mode;
    }
    return 1;
}
