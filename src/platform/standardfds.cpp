#include "platform/standardfds.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fdio.h"

namespace platform {
namespace {

bool filled[3] = {};

}  // namespace

void fillstandardfds() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is fd itself, since the ones below it are open by now.
        const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
        filled[fd] = opened >= 0;
    }
}

bool filledstandardfd(int fd) { return fd >= 0 && fd <= 2 && filled[fd]; }

int answer(const std::string& text) {
    int error = writeall(STDOUT_FILENO, text) ? 0 : errno;
    // Closing is where a file system may report what it could not store.
    if (::close(STDOUT_FILENO) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0) return 0;
    writeall(STDERR_FILENO, std::string("testcard: write error: ") + std::strerror(error) + "\n");
    return 1;
}

}  // namespace platform
