#include "platform/startup.h"

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/display_offscreen.h"
#include "platform/fdio.h"
#ifdef TESTCARD_HAVE_SDL
#include "platform/display_sdl.h"
#endif
#include "platform/keyboard_terminal.h"
#include "platform/options.h"
#include "platform/quote.h"
#include "platform/services.h"
#include "platform/signals.h"
#include "platform/standardfds.h"

namespace platform {
namespace {

std::unique_ptr<display> layer;
options opts;

// A run's heap is small and lives as long as the run. Left alone, the C library grows it
// in 132 KB steps and gives it back a piece at a time as the PNG writer's buffers are
// freed on the way out: a dozen calls into the kernel for a small card's PNG. Grown once
// and kept, it costs one. (Large blocks, such as the framebuffer of a big card, are
// mapped apart as before and given back whole.)
void keepheap() {
#ifdef __GLIBC__
    ::mallopt(M_TOP_PAD, 1 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace

earlyexit start(int& argc, char** argv, defaultmodelookup defaultmode) {
    keepheap();
    fillstandardfds();
    std::string message;
    if (!takeoptions(argc, argv, opts, message)) {
        writeall(STDERR_FILENO, message);
        return exitwith(2);
    }
    if (opts.help) return exitwith(answer(usagetext(defaultmode)));
    if (opts.version) return exitwith(answer(versiontext()));
    installsignals();
    if (::isatty(STDIN_FILENO) == 1) usekeyboard(&terminalkeyboard());
    if (opts.hastime) fixtime(opts.time);
    if (opts.hasoutput) {
        layer = makeoffscreen(opts.output);
    } else {
#ifdef TESTCARD_HAVE_SDL
        // The screen; a monitor it lacks, or a console keyboard it cannot read, ends the
        // run here, before anything is shown.
        if (const earlyexit e =
                makescreen(opts.window, opts.monitor, opts.scale, layer, message);
            e.now) {
            writeall(STDERR_FILENO, message);
            return e;
        }
#endif
    }
    usedisplay(layer.get());
    if (opts.native)
        usesizing({sizing::how::native, 0, 0});
    else if (opts.hassize)
        usesizing({sizing::how::fixed, opts.width, opts.height});
    return {};
}

int finish(int16_t value) {
    if (!closefailure().empty()) {
        writeall(STDERR_FILENO,
                 "testcard: cannot write " + quoted(opts.output) + ": " + closefailure() + "\n");
        return 1;
    }
    return static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFFU);
}

}  // namespace platform
