// The three standard descriptors: at start-up, and for the answers of --help and
// --version.
#pragma once

#include <string>

namespace platform {

// Opens /dev/null on each of descriptors 0 to 2 that the process was started without,
// so that no file the run opens later takes that number: a message to standard error
// would land in it. Each is opened the other way round (0 for writing, 1 and 2 for
// reading), so that using it still fails as using the closed descriptor would (EBADF):
// a closed standard output stays an error to report. Call it first, before anything
// opens a file.
void fillstandardfds();

// Whether fillstandardfds() found `fd` closed: what is there now stands in for nothing.
bool filledstandardfd(int fd);

// Writes `text` on standard output and closes it. Returns 0, or 1 after the line
// "testcard: write error: REASON" on standard error when the text was lost (a full
// disk, a closed standard output).
int answer(const std::string& text);

}  // namespace platform
