// Start and end of a run on a web page. The page turns its address's query into the
// words of a command line and starts the program with them; from there the run is the
// desktop's, with the canvas as the screen, the page's key events as the keyboard and
// the page's text as the console. The page learns the exit status from finish().
//
// One default differs: where the desktop draws a mode at its own size unless told
// otherwise, the page draws the card at the viewport's own size (as --native does), since
// the screen a page is opened on to be tested is the one it shows. --size WxH draws that
// size instead, and --scale (fit or integer) the mode at its own size, placed as it says.
#include <emscripten.h>

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/display_canvas.h"
#include "platform/keyboard_page.h"
#include "platform/options.h"
#include "platform/services.h"
#include "platform/startup.h"

namespace platform {
namespace {

EM_JS(void, pageconsole, (int byte), { Module.page.write(byte); });
EM_JS(void, pageended, (int status), { Module.page.ended(status); });

void toconsole(uint8_t byte) { pageconsole(byte); }

void writeconsole(const std::string& text) {
    for (const char c : text) pageconsole(static_cast<uint8_t>(c));
}

// The time of day as on the desktop (a fixed one with --time); a pause gives the browser
// its event loop.
class pagetime final : public timesource {
public:
    void now(timeofday& t) override { systemtime().now(t); }
    void pause(uint32_t milliseconds) override { emscripten_sleep(milliseconds); }
};

pagetime thetime;
std::unique_ptr<display> layer;
options opts;

int ended(int status) {
    pageended(status);
    return status;
}

earlyexit endwith(int status) { return exitwith(ended(status)); }

}  // namespace

earlyexit start(int& argc, char** argv, defaultmodelookup defaultmode) {
    useconsole(toconsole);
    std::string message;
    if (!takeoptions(argc, argv, opts, message)) {
        writeconsole(message);
        return endwith(2);
    }
    if (opts.help) {
        writeconsole(usagetext(defaultmode));
        return endwith(0);
    }
    if (opts.version) {
        writeconsole(versiontext());
        return endwith(0);
    }
    // What only the desktop has: files, windows of its own, a choice of monitors.
    const char* desktoponly = opts.hasoutput ? "--output"
                              : opts.window  ? "--window"
                              : opts.monitor != 0 ? "--monitor"
                                                  : nullptr;
    if (desktoponly != nullptr) {
        writeconsole(std::string("testcard: option '") + desktoponly +
                     "' is not available in a browser (see 'testcard --help')\n");
        return endwith(2);
    }
    usekeyboard(&pagekeyboard());
    usetimesource(&thetime);
    if (opts.hastime) fixtime(opts.time);
    layer = makecanvas(opts.scale);
    usedisplay(layer.get());
    if (opts.hassize)
        usesizing({sizing::how::fixed, opts.width, opts.height});
    else if (opts.native || !opts.hasscale)
        usesizing({sizing::how::native, 0, 0});
    return {};
}

int finish(int16_t value) {
    return ended(static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFFU));
}

}  // namespace platform
