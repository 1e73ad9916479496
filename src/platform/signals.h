// Signals that end the run: SIGINT, SIGTERM, SIGHUP and SIGQUIT. Whatever the program
// changed outside itself (the terminal's settings, the screen) is given back first, then
// the process ends with the conventional status 128 + the signal's number.
#pragma once

namespace platform {

// Installs the handlers. Call once at start-up, before the terminal or screen is touched.
void installsignals();

// A step that gives something back, run by the handler itself, so it must be
// async-signal-safe (tcsetattr is; freeing memory or talking to a display server is not).
// Up to eight steps; they run in the reverse order of registration.
void onsignalrestore(void (*restore)());

// While graphics is on the handler only records the signal, since closing a display is
// not async-signal-safe. A display layer never waits longer than the next change of the
// second, and after each wait checks pendingsignal(); when it is not 0 the layer calls
// endbysignal(), which gives the screen back and ends the process.
int pendingsignal();
[[noreturn]] void endbysignal(int signo);

// Whether graphics is on as far as the handlers are concerned (set by the kit).
void signalsingraphics(bool on);

}  // namespace platform
