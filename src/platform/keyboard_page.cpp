#include "platform/keyboard_page.h"

#include <emscripten.h>

#include "platform/pckeys.h"

namespace platform {
namespace {

constexpr size_t buffersize = 15;  // the keystrokes a PC keyboard buffer holds
constexpr int codesize = 32;       // longer than any KeyboardEvent.code of a PC key

// The page's next queued key event: its code into `code` (NUL-terminated, cut to fit)
// and its modifiers (the keymod bits) into *mods. Returns 0 when none is queued.
EM_JS(int, pagenextkey, (char* code, int size, int* mods), {
    const k = Module.page.nextkey();
    if (!k) return 0;
    stringToUTF8(k.code, code, size);
    HEAP32[mods >> 2] = k.mods;
    return 1;
});

// Asyncify suspends the program here and resumes it when the page's promise resolves;
// the browser runs its event loop meanwhile.
EM_ASYNC_JS(void, pagewaitjs, (int milliseconds), {
    await Module.page.wait(milliseconds);
});

pagekeys thekeys;

}  // namespace

void pagekeys::pump() {
    char code[codesize] = {};
    int mods = 0;
    while (pagenextkey(code, codesize, &mods) != 0) {
        const uint16_t k = pckeyforcode(code, static_cast<uint16_t>(mods));
        if (k != 0 && keys_.size() < buffersize) keys_.push_back(k);
    }
}

uint16_t pagekeys::take() {
    const uint16_t k = keys_.front();
    keys_.pop_front();
    return k;
}

uint16_t pagekeys::wait() {
    for (;;) {
        pump();
        if (!keys_.empty()) return take();
        pagewait(-1);
    }
}

uint16_t pagekeys::peek() {
    pump();
    return keys_.empty() ? 0 : keys_.front();
}

pagekeys& pagekeyboard() { return thekeys; }

void pagewait(int32_t milliseconds) { pagewaitjs(milliseconds); }

}  // namespace platform
