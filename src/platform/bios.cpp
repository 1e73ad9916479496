// The program-facing services, handing each call to the back end in use.
#include "platform/bios.h"

#include <unistd.h>

#include "platform/display.h"
#include "platform/fdio.h"
#include "platform/services.h"

namespace platform {
namespace {
keyboard* keys = nullptr;
timesource* clocksource = nullptr;
void (*consolesink)(uint8_t) = nullptr;

// The console's last line so far: what was written after the last line feed (a menu's
// prompt, while the menu waits). Longer lines are not kept.
constexpr size_t maxline = 160;
uint8_t line[maxline];
size_t linelength = 0;
bool linekept = true;

void put(uint8_t byte) {
    if (consolesink != nullptr) {
        consolesink(byte);
        return;
    }
    // The console reports no failure: a byte that cannot be written is lost.
    writeall(STDERR_FILENO, &byte, 1);
}
}  // namespace

void repeatconsoleline() {
    if (!linekept || linelength == 0) return;
    put('\r');
    for (size_t i = 0; i < linelength; ++i) put(line[i]);
}

void usekeyboard(keyboard* k) { keys = k; }
void usetimesource(timesource* t) { clocksource = t; }
void useconsole(void (*sink)(uint8_t byte)) { consolesink = sink; }
timesource& currenttimesource() { return clocksource != nullptr ? *clocksource : systemtime(); }

}  // namespace platform

using namespace platform;

uint16_t bioskey(int16_t command) {
    // While graphics is on, keystrokes come from the display layer (the window, or the
    // off-screen layer's own answer); before and after, from the keyboard back end.
    display* layer = currentdisplay();
    if (graphicson() && layer != nullptr) {
        kitflush();
        if (command == 0) return layer->takekey();
        if (command == 1) return layer->peekkey();
        return 0;
    }
    keyboard& k = keys != nullptr ? *keys : stdinkeyboard();
    if (command == 0) return k.wait();
    if (command == 1) return k.peek();
    return 0;
}

void biosteletype(uint8_t byte) {
    if (byte == '\n') {
        linelength = 0;
        linekept = true;
    } else if (linelength < maxline) {
        line[linelength++] = byte;
    } else {
        linekept = false;
    }
    put(byte);
}

void gettime(timeofday* now) { currenttimesource().now(*now); }

void delay(uint16_t milliseconds) { currenttimesource().pause(milliseconds); }
