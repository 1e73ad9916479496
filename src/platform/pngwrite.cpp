#include "platform/pngwrite.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/signals.h"

namespace platform {
namespace {

struct sink {
    int fd;
    int error;          // errno of the first failed write, 0 while all went well
    char message[200];  // libpng's own complaint, if it had one
};

void writedata(png_structp png, png_bytep data, png_size_t length) {
    auto* s = static_cast<sink*>(png_get_io_ptr(png));
    while (length > 0 && s->error == 0) {
        const ssize_t n = ::write(s->fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            s->error = errno;
            break;
        }
        data += n;
        length -= static_cast<png_size_t>(n);
    }
    if (s->error != 0) png_error(png, "write failed");
}

void flushdata(png_structp) {}

[[noreturn]] void onerror(png_structp png, png_const_charp message) {
    auto* s = static_cast<sink*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", message);
    png_longjmp(png, 1);
}

void onwarning(png_structp, png_const_charp) {}

int bitdepth(int16_t colours) {
    if (colours <= 2) return 1;
    if (colours <= 4) return 2;
    if (colours <= 16) return 4;
    return 8;
}

// Encodes the picture into s->fd. Only plain data lives in this frame, since libpng
// leaves it by longjmp on an error. Returns false on failure.
bool encode(sink* s, const framebuffer* fb, const modeinfo* mode, const png_color* palette,
            png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, s, onerror, onwarning);
    if (png == nullptr) {
        std::snprintf(s->message, sizeof s->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(s->message, sizeof s->message, "out of memory");
        return false;
    }
    // libpng reports an error only by longjmp back to here (its C frames cannot be left by
    // an exception), which is why this frame holds nothing that needs destroying.
    if (setjmp(png_jmpbuf(png)) != 0) {  // NOLINT(cert-err52-cpp)
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, s, writedata, flushdata);
    png_set_IHDR(png, info, static_cast<png_uint_32>(fb->width),
                 static_cast<png_uint_32>(fb->height), bitdepth(mode->colours),
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, mode->colours);
    // Pixels per unit: a pixel xasp wide and yasp high has yasp of them per unit across
    // for every xasp down.
    png_set_pHYs(png, info, static_cast<png_uint_32>(mode->yasp),
                 static_cast<png_uint_32>(mode->xasp), PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    png_set_packing(png);  // one colour number per byte in, packed to the bit depth out
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return s->error == 0;
}

// The temporary file being written, for the signal handlers: a run that a signal ends
// while the picture is on its way must not leave a half-written file beside FILE. The
// name sits in static storage and a flag says whether it is in use, so that the handler
// needs nothing but unlink, which is async-signal-safe.
char tempname[4096];
std::atomic<bool> tempinuse{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void removetemp() {
    if (tempinuse.load(std::memory_order_acquire)) ::unlink(tempname);
}

// Makes the temporary file from `pattern` (mkstemp's XXXXXX at the end) and names it to
// the handlers, with the ending signals held off in between, so that no signal finds the
// file made but not yet known. Returns the descriptor, or -1 with errno set.
int maketemp(const std::string& pattern) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        onsignalrestore(removetemp);
    }
    if (pattern.size() >= sizeof tempname) {
        errno = ENAMETOOLONG;
        return -1;
    }
    sigset_t ending;
    sigset_t before;
    sigemptyset(&ending);
    for (int signo : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signo);
    ::pthread_sigmask(SIG_BLOCK, &ending, &before);
    std::memcpy(tempname, pattern.c_str(), pattern.size() + 1);
    const int fd = ::mkstemp(tempname);
    const int saved = errno;
    if (fd >= 0) tempinuse.store(true, std::memory_order_release);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = saved;
    return fd;
}

// The temporary file is gone (renamed or removed): the handlers leave it alone.
void forgettemp() { tempinuse.store(false, std::memory_order_release); }

std::string reasonof(const sink& s) {
    if (s.error != 0) return std::strerror(s.error);
    return s.message[0] != '\0' ? s.message : "cannot encode the picture";
}

}  // namespace

bool writepng(const std::string& path, const framebuffer& fb, const modeinfo& mode,
              std::string& reason) {
    std::vector<png_color> palette(static_cast<size_t>(mode.colours));
    for (size_t i = 0; i < palette.size(); ++i) {
        const uint32_t c = mode.palette[i];
        palette[i] = png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                               static_cast<png_byte>(c)};
    }
    std::vector<png_bytep> rows(static_cast<size_t>(fb.height));
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = fb.pixels + y * static_cast<size_t>(fb.width);

    sink s{};
    if (path == "-") {
        if (::isatty(STDOUT_FILENO) != 0) {
            reason = "standard output is a terminal";
            return false;
        }
        s.fd = STDOUT_FILENO;
        if (!encode(&s, &fb, &mode, palette.data(), rows.data())) {
            reason = reasonof(s);
            return false;
        }
        return true;
    }

    // The temporary file sits beside the target, so that the rename stays on one file
    // system and is atomic.
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = (slash == std::string::npos ? std::string() : dir) + "." + base +
                       ".XXXXXX";
    if (base.empty()) {
        reason = std::strerror(EISDIR);
        return false;
    }
    const int fd = maketemp(temp);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    s.fd = fd;
    bool ok = encode(&s, &fb, &mode, palette.data(), rows.data());
    if (ok && ::fsync(fd) != 0) {
        s.error = errno;
        ok = false;
    }
    if (ok) {
        // mkstemp makes the file private; give it what any new file would have.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, static_cast<mode_t>(0666) & ~mask) != 0) {
            s.error = errno;
            ok = false;
        }
    }
    if (::close(fd) != 0 && ok) {
        s.error = errno;
        ok = false;
    }
    if (ok && ::rename(tempname, path.c_str()) != 0) {
        s.error = errno;
        ok = false;
    }
    if (!ok) ::unlink(tempname);
    forgettemp();
    if (!ok) {
        reason = reasonof(s);
        return false;
    }
    // Make the rename itself durable.
    const int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd >= 0) {
        ::fsync(dirfd);
        ::close(dirfd);
    }
    return true;
}

}  // namespace platform
