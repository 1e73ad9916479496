// Noticing that the display went away under the screen layer.
//
// Both watches look up the window system's client library among those already loaded
// (the screen layer's library brought it in) and never load one themselves, so they
// work whether that layer was linked or opened at run time, and do nothing where the
// library is not there.
#pragma once

namespace platform {

// Xlib ends the process with a message of several lines when the connection to the X
// server breaks, and no Xlib call may be made from then on, not even to close the
// window. While the watch is on, such a break instead writes "testcard: lost the display
// (the X server went away)" and ends the run as a hangup does, without touching the
// display. Turn it on once the X11 connection is open and off before it is closed.
void watchx11();
void unwatchx11();

// Whether the Wayland connection `display` (a wl_display) has failed, which is how a
// compositor that went away differs from one that asks the program to quit.
bool waylandlost(void* display);

}  // namespace platform
