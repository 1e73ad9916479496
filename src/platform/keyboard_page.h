// The keyboard of a web page, and the one way the page's program waits.
//
// The page queues its key events (the physical key's KeyboardEvent.code and the
// modifier state); they become keystroke codes here through the shared key table, into
// one buffer of fifteen keystrokes as on a PC. The keyboard service reads that buffer in
// text mode (the menus), the canvas layer while graphics is on.
//
// Waiting gives the browser back its event loop (the build uses Asyncify): pagewait()
// returns on the page's next event or when the time is up, and never spins.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/services.h"

namespace platform {

class pagekeys final : public keyboard {
public:
    // Waits for the page's key events until one gives a keystroke, and takes it.
    uint16_t wait() override;
    // The waiting keystroke's code, or 0.
    uint16_t peek() override;

    // Moves the key events the page has queued into the buffer; a full buffer drops them.
    void pump();
    bool empty() const { return keys_.empty(); }
    uint16_t front() const { return keys_.front(); }
    uint16_t take();

private:
    std::deque<uint16_t> keys_;
};

pagekeys& pagekeyboard();

// Waits until the page has an event (a key, a new size, shown again after being hidden)
// or `milliseconds` have passed; a negative time waits for an event only. While the page
// is hidden only an event ends the wait: a hidden page runs nothing.
void pagewait(int32_t milliseconds);

}  // namespace platform
