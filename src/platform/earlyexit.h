// How the steps that set the run up say "end the run now with this status": start for
// the whole set-up, makescreen for the screen layer.
#pragma once

namespace platform {

// A value-initialised earlyexit ({}) means go on with the run.
struct earlyexit {
    bool now = false;  // end the process at once, its message (if any) already written
    int status = 0;    // with this exit status
};

constexpr earlyexit exitwith(int status) { return {true, status}; }

}  // namespace platform
