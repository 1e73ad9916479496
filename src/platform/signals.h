// Signals that end the run: SIGINT, SIGTERM, SIGHUP and SIGQUIT. Whatever the program
// changed outside itself (the terminal's settings, the screen) is given back first, then
// the process ends with the conventional status 128 + the signal's number. A signal that
// was ignored when the program started (nohup, a background job of a shell without job
// control) stays ignored.
//
// Stopping: on SIGTSTP (Ctrl+Z) what a stopped process must not hold is given back, then
// the process stops as it would without a handler; on SIGCONT it is taken again. While
// graphics is on the stop waits for the display layer (see stoprequested()).
//
// The other signals that end a process by default (SIGUSR1, SIGALRM, SIGPIPE, the
// real-time signals and the like) are left at their default, except while something
// must not outlive the process whatever ends it: then catchotherendings() has them run
// the restore steps too.
#pragma once

#include "platform/sigmask.h"

namespace platform {

// Installs the handlers. Call once at start-up, before the terminal or screen is touched.
void installsignals();

// A step that gives something back, run by the handler itself, so it must be
// async-signal-safe (tcsetattr is; freeing memory or talking to a display server is not).
// Up to eight steps; they run in the reverse order of registration.
void onsignalrestore(void (*restore)());

// Steps for a stop: `release` runs when SIGTSTP arrives, before the process stops;
// `retake` when it goes on again (after such a stop, and on any SIGCONT, so it must do
// nothing when there is nothing to take). Both run in the handlers: async-signal-safe
// only. Up to eight pairs; releases run in the reverse order of registration, retakes
// in the order of registration.
void onsignalstop(void (*release)(), void (*retake)());

// While graphics is on the handler only records the signal, since closing a display is
// not async-signal-safe. A display layer never waits longer than the next change of the
// second, and after each wait checks pendingsignal(); when it is not 0 the layer calls
// endbysignal(), which gives the screen back and ends the process. A signal that no
// layer acted on ends the process when the program exits, with the same status.
int pendingsignal();
[[noreturn]] void endbysignal(int signo);

// While graphics is on, SIGTSTP is only recorded as well: a stopped program cannot
// redraw its picture, so the display layer hides it first, which cannot be done in a
// handler. The layer checks stoprequested() after each wait (never longer than the next
// change of the second), hides its picture and calls stopnow(), which gives back what a
// stop gives back, stops the process as SIGTSTP would and returns once it is continued,
// all of it taken again; then the layer shows its picture again. A stop that no layer
// acted on is taken when graphics goes off.
bool stoprequested();
void stopnow();

// A layer that waits for its events where a signal cannot end the wait (SDL restarts an
// interrupted wait in full) can be woken instead: while graphics is on, each signal the
// handlers record (an ending, a stop) calls `wake` soon after, on a thread of its own
// that takes no signal, so `wake` need not be async-signal-safe (it may post an event
// to the layer's queue). True when `wake` will be called so. nullptr takes it away:
// once this returns, the old `wake` is not running and is not called again.
bool onsignalnoted(void (*wake)());

// The signals whose handlers act (the endings, SIGTSTP, SIGCONT) held off for a scope: for
// steps that none of them may come between, such as a change of the terminal's settings
// and the record of it that the handlers restore.
signalsheld handlersheld();

// Runs the restore steps and ends the process with `status` at once, without touching
// the display: for a display connection that is already gone. Async-signal-safe.
[[noreturn]] void endwithoutdisplay(int status);

// Whether graphics is on as far as the handlers are concerned (set by the kit). Turning
// it off takes a stop that is still waiting.
void signalsingraphics(bool on);

// While `on`: every signal that would end the process by its default action (the faults
// SIGSEGV, SIGBUS, SIGILL and SIGFPE aside, which mean a bug that the sanitizers and a
// core dump must see untouched), and that has no handler and is not ignored, runs the
// restore steps first and then ends the process by the same signal, as it would have
// ended anyway. Off again, they are as they were.
void catchotherendings(bool on);

// How many times the process has been continued (SIGCONT) so far. A wait that sees the
// count change knows that the user may have been away at a shell prompt.
unsigned continuations();

}  // namespace platform
