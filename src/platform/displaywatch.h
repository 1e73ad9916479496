// Noticing that the display went away under the screen layer.
//
// Both watches look up the window system's client library among those already loaded
// (the screen layer's library brought it in) and never load one themselves, so they
// work whether that layer was linked or opened at run time, and do nothing where the
// library is not there. Only toleratex11() loads Xlib, just before the screen layer's
// library would.
#pragma once

namespace platform {

// Xlib ends the process with a message of several lines when the connection to the X
// server breaks, and no Xlib call may be made from then on, not even to close the
// window. While the watch is on, such a break instead writes "testcard: lost the display
// (the X server went away)" and ends the run as a hangup does, without touching the
// display. Turn it on once the X11 connection is open and off before it is closed.
void watchx11();
void unwatchx11();

// SDL wakes its own wait for events by sending an event to the program's window over a
// second X connection. When the window is destroyed before the server has delivered it
// (a key that ends the run arrives during a wait), the server answers that connection
// with BadWindow, which Xlib's default handler turns into "X Error of failed request"
// and an exit with status 1 from inside SDL's shutdown, where the exit's clean-up then
// shuts SDL down a second time. An event sent to a window that is gone had nowhere to go
// and nothing waits for it: from this call on such an error is dropped, and every other
// X error goes where it went before. Call it before SDL's video starts, which keeps the
// error handler it finds and puts it back when it shuts down; loads Xlib where there is
// an X display to connect to (nothing is done without one, or without Xlib).
void toleratex11();

// Whether the Wayland connection `display` (a wl_display) has failed, which is how a
// compositor that went away differs from one that asks the program to quit.
bool waylandlost(void* display);

}  // namespace platform
