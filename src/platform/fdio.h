// Writing to a file descriptor without losing bytes to short writes or to signals.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Writes all `size` bytes of `data` to `fd`, going on after a short write and after a
// write that a signal interrupted (EINTR), and waiting when a descriptor that another
// process made non-blocking is full. Returns true, or false with errno set when a
// write fails (EIO for a write that took nothing); what was written before stays written.
bool writeall(int fd, const void* data, size_t size);
bool writeall(int fd, std::string_view text);

}  // namespace platform
