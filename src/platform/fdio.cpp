#include "platform/fdio.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool writeall(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A descriptor someone else made non-blocking: wait until it takes more.
                pollfd waiting{fd, POLLOUT, 0};
                if (::poll(&waiting, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return false;
        }
        if (n == 0) {
            // Nothing taken and no error: trying again would only spin.
            errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeall(int fd, std::string_view text) { return writeall(fd, text.data(), text.size()); }

}  // namespace platform
