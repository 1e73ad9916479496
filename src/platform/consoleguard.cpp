/*
 * Puts the console's keyboard mode back when the program is stopped or ends. guardconsole records
 * the descriptor and mode once, consolemuted sets a flag, and the signal, stop and exit hooks act
 * only while that flag is set. dropconsoleinput uses the same descriptor; keyboardreadable shares
 * no state with the rest.
 */
#include "platform/consoleguard.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/signals.h"

namespace platform {
namespace {

int consolefd = -1;
int consolemode = 0;
// Read inside signal handlers, hence a type whose reads and writes a signal cannot split.
volatile sig_atomic_t keyboardoff = 0;

void giveconsole() {  // async-signal-safe
    if (consolefd >= 0 && keyboardoff != 0) ::ioctl(consolefd, KDSKBMODE, consolemode);
}
void retakeconsole() {  // async-signal-safe: after a stop, while the screen still runs
    if (consolefd >= 0 && keyboardoff != 0) ::ioctl(consolefd, KDSKBMODE, K_OFF);
}
void giveconsoleatexit() { giveconsole(); }

}  // namespace

void guardconsole() {
    static bool done = false;
    if (done) return;
    done = true;
    const int fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    int mode = 0;
    if (::ioctl(fd, KDGKBMODE, &mode) != 0) {  // a terminal, not a virtual console
        ::close(fd);
        return;
    }
    // Both are set before the hooks that read them are registered, and the descriptor stays open
    // for those hooks.
    consolefd = fd;
    consolemode = mode;
    onsignalrestore(giveconsole);
    onsignalstop(giveconsole, retakeconsole);
    std::atexit(giveconsoleatexit);
}

void consolemuted(bool muted) { keyboardoff = muted ? 1 : 0; }

void dropconsoleinput() {
    if (consolefd >= 0) ::tcflush(consolefd, TCIFLUSH);
}

bool keyboardreadable(const char* dir) {
    DIR* d = ::opendir(dir);
    if (d == nullptr) return false;
    constexpr size_t bits = 8 * sizeof(unsigned long);
    bool found = false;
    while (!found) {
        const dirent* e = ::readdir(d);
        if (e == nullptr) break;
        if (std::strncmp(e->d_name, "event", 5) != 0) continue;
        const std::string path = std::string(dir) + "/" + e->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // A device that cannot be opened is skipped, so a keyboard without read permission does
        // not count.
        if (fd < 0) continue;
        unsigned long keys[KEY_MAX / bits + 1] = {};
        if (::ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys) >= 0) {
            // Key k is bit k % bits of word k / bits: with 64-bit longs, key 70 is bit 6 of word
            // 1.
            auto has = [&](unsigned key) { return ((keys[key / bits] >> (key % bits)) & 1U) != 0; };
            found = has(KEY_ENTER) || has(KEY_ESC) || has(KEY_SPACE) || has(KEY_A);
        }
        ::close(fd);
    }
    ::closedir(d);
    return found;
}

}  // namespace platform
