#include "platform/outputfile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/statfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/signals.h"
#include "platform/sigmask.h"
#include "platform/standardfds.h"

namespace platform {
namespace {

constexpr int maxlinks = 40;  // as many as the kernel follows in one path

std::string text(int error) { return std::strerror(error); }

// Hidden names for a file on its way into place: ".testcard-" and six characters, short
// enough beside any name the file system takes.
constexpr size_t namelength = 16;
using hiddenname = char[namelength + 1];

void makename(hiddenname& name) {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t counter = 0;
    uint8_t random[6] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // No randomness yet (early boot): the time, the process and a count, mixed.
        timespec ts{};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t v = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(ts.tv_sec) << 30U) ^
                     (static_cast<uint64_t>(::getpid()) << 12U) ^ ++counter;
        for (uint8_t& r : random) {
            v = (v ^ (v >> 31U)) * 0x9E3779B97F4A7C15ULL;
            r = static_cast<uint8_t>(v >> 56U);
        }
    }
    std::memcpy(name, ".testcard-", 10);
    for (size_t i = 0; i < sizeof random; ++i) name[10 + i] = letters[random[i] % 62];
    name[namelength] = '\0';
}

// The hidden file while it has a name, for the signal handlers: its directory and name
// in static storage, published by the descriptor, so that the handler needs nothing but
// unlinkat, which is async-signal-safe.
hiddenname tempname = {};
std::atomic<int> tempdir{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void removetemp() {
    const int dir = tempdir.load(std::memory_order_acquire);
    if (dir >= 0) ::unlinkat(dir, tempname, 0);
}

// Call with the signals held off, right after the file is made.
void announcetemp(int dir, const hiddenname& name) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        onsignalrestore(removetemp);
    }
    std::memcpy(tempname, name, sizeof tempname);
    tempdir.store(dir, std::memory_order_release);
    catchotherendings(true);
}

// The file is renamed or removed: the handlers leave it alone.
void forgettemp() {
    tempdir.store(-1, std::memory_order_release);
    catchotherendings(false);
}

// "dir/name" split into the directory ("." when there is none, "/" at the root) and
// the name (empty when the path ends in a slash).
void split(const std::string& path, std::string& dir, std::string& name) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        name = path;
        return;
    }
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
}

// What a path that ends in a slash gives: it names a directory, or nothing that can be
// written.
int slashended(int at, const std::string& path) {
    struct stat st {};
    if (::fstatat(at, path.c_str(), &st, 0) != 0) return errno == ENOENT ? EISDIR : errno;
    return S_ISDIR(st.st_mode) ? EISDIR : ENOTDIR;
}

// Whether `dir` lies in /proc, whose links stand for open files (a process's
// descriptors, its working directory) rather than for paths.
bool onprocfs(int dir) {
    struct statfs fs {};
    return ::fstatfs(dir, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

bool readlinkat(int dir, const std::string& name, std::string& to) {
    for (size_t size = 256; size <= 65536; size *= 2) {
        std::string buffer(size, '\0');
        const ssize_t n = ::readlinkat(dir, name.c_str(), buffer.data(), size);
        if (n < 0) return false;
        if (static_cast<size_t>(n) < size) {
            buffer.resize(static_cast<size_t>(n));
            to = buffer;
            return true;
        }
    }
    errno = ENAMETOOLONG;
    return false;
}

// The descriptor number a name in /proc/.../fd stands for, or -1.
int descriptornumber(const std::string& name) {
    if (name.empty() || name.size() > 9) return -1;
    int n = 0;
    for (const char c : name) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

void procname(int fd, char (&name)[32]) {
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
}

// Whether an unnamed file can be linked in through its name in /proc/self/fd (whether
// /proc is there to give it one).
bool same(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool linkable(int fd) {
    char proc[32];
    procname(fd, proc);
    struct stat a {};
    struct stat b {};
    return ::stat(proc, &a) == 0 && ::fstat(fd, &b) == 0 && same(a, b);
}

}  // namespace

outputfile::~outputfile() { abandon(); }

bool outputfile::fail(std::string& reason, const std::string& why) {
    reason = why;
    abandon();
    return false;
}

bool outputfile::open(const std::string& path, std::string& reason) {
    abandon();
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);

    if (path == "-") {
        if (::isatty(STDOUT_FILENO) == 1) {
            reason = "standard output is a terminal";
            return false;
        }
        kind_ = kind::standardoutput;
        fd_ = STDOUT_FILENO;
        return true;
    }
    std::string dir;
    std::string name;
    split(path, dir, name);
    if (name.empty()) {
        reason = text(slashended(AT_FDCWD, path));
        return false;
    }
    dir_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0) {
        reason = text(errno);
        return false;
    }
    name_ = name;
    for (int links = 0;;) {
        struct stat st {};
        if (::fstatat(dir_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            // Nothing can be made among a process's descriptors (/dev/fd/N of one that is
            // not open).
            if (error != ENOENT || onprocfs(dir_)) {
                return fail(reason, text(error));
            }
            return opennew(nullptr, reason);
        }
        if (S_ISREG(st.st_mode)) return opennew(&st, reason);
        if (S_ISDIR(st.st_mode)) {
            return fail(reason, text(EISDIR));
        }
        if (!S_ISLNK(st.st_mode)) return openinplace(st, reason);
        if (onprocfs(dir_)) return openlinked(reason);
        std::string to;
        int error = 0;
        if (++links > maxlinks) {
            error = ELOOP;
        } else if (!readlinkat(dir_, name_, to)) {
            error = errno;
        } else if (to.empty()) {
            error = ENOENT;
        } else {
            // The link's text names a file relative to the link's own directory.
            std::string todir;
            std::string toname;
            split(to, todir, toname);
            if (toname.empty()) {
                error = slashended(dir_, to);
            } else {
                const int next = ::openat(to[0] == '/' ? AT_FDCWD : dir_, todir.c_str(),
                                          O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (next >= 0) {
                    ::close(dir_);
                    dir_ = next;
                    name_ = toname;
                    continue;
                }
                error = errno;
            }
        }
        return fail(reason, text(error));
    }
}

// A device, a FIFO or a socket: written where it is.
bool outputfile::openinplace(struct stat& st, std::string& reason) {
    if (S_ISSOCK(st.st_mode)) {
        // A socket is connected to rather than opened. Its name goes through the
        // directory's descriptor, which keeps it within the address's length.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const int n = std::snprintf(address.sun_path, sizeof address.sun_path,
                                    "/proc/self/fd/%d/%s", dir_, name_.c_str());
        if (n < 0 || static_cast<size_t>(n) >= sizeof address.sun_path) {
            return fail(reason, text(ENAMETOOLONG));
        }
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0 ||
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            return fail(reason, text(errno));
        }
        return writeinplace(reason);
    }
    // Opened without O_NONBLOCK: a FIFO waits for its reader, as a shell redirection
    // does (the ending signals still end the wait).
    do {
        fd_ = ::openat(dir_, name_.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        return fail(reason, text(errno));
    }
    if (S_ISREG(st.st_mode)) {
        // The name was given to a regular file since it was looked at: that is replaced.
        ::close(fd_);
        fd_ = -1;
        return opennew(&st, reason);
    }
    return writeinplace(reason);
}

// fd_ is the target itself, written where it is; but never a terminal.
bool outputfile::writeinplace(std::string& reason) {
    kind_ = kind::inplace;
    if (::isatty(fd_) == 1) {
        return fail(reason, "it is a terminal");
    }
    return true;
}

// A link in /proc: it stands for an open file, such as a descriptor of this process
// (/dev/stdout and /dev/fd/N lead here).
bool outputfile::openlinked(std::string& reason) {
    const int number = descriptornumber(name_);
    struct stat linked {};
    // Neither the directory's own descriptor nor a standard one that the process was
    // started without (and that /dev/null only stands in for) is one the user could mean.
    const bool none = number >= 0 && (number == dir_ || filledstandardfd(number));
    if (none || ::fstatat(dir_, name_.c_str(), &linked, 0) != 0) {
        return fail(reason, text(none ? ENOENT : errno));
    }
    if (S_ISDIR(linked.st_mode)) {
        return fail(reason, text(EISDIR));
    }
    // One of this process's descriptors, open for writing: written through that very
    // descriptor, at its offset and with its flags, as "-" does for standard output.
    struct stat own {};
    const int flags = number >= 0 ? ::fcntl(number, F_GETFL) : -1;
    if (flags >= 0 && (static_cast<unsigned>(flags) & O_ACCMODE) != O_RDONLY &&
        ::fstat(number, &own) == 0 && same(own, linked)) {
        fd_ = ::fcntl(number, F_DUPFD_CLOEXEC, 0);
    } else {
        // Any other open file: opened anew through the link, as a shell redirection
        // would open it, a regular file emptied.
        fd_ = ::openat(dir_, name_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd_, 0) != 0) {
            return fail(reason, text(errno));
        }
    }
    if (fd_ < 0) {
        return fail(reason, text(errno));
    }
    return writeinplace(reason);
}

// A new file in dir_, unnamed where the file system can do that, to replace `old` (or
// nothing, nullptr). A new file is made with the permissions the umask (and a default
// ACL) give; a replacement is private until it gets the old file's mode.
bool outputfile::opennew(const struct stat* old, std::string& reason) {
    replaces_ = old != nullptr;
    if (replaces_) old_ = *old;
    const mode_t mode = replaces_ ? 0600 : 0666;
    fd_ = ::openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) {
        if (linkable(fd_)) {
            kind_ = kind::unnamed;
            return true;
        }
        ::close(fd_);
        fd_ = -1;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        // EISDIR and EINVAL come from kernels that do not know O_TMPFILE.
        return fail(reason, text(errno));
    }
    for (int tries = 0; tries < 100; ++tries) {
        hiddenname name;
        makename(name);
        // No ending between making the file and telling the handlers of it.
        const signalsheld held;
        fd_ = ::openat(dir_, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            announcetemp(dir_, name);
            kind_ = kind::named;
            return true;
        }
        if (errno != EEXIST) break;
    }
    return fail(reason, text(errno));
}

// Links the unnamed file in: straight to its name when there was no file, else to a
// hidden name that is then renamed over the old file. Returns 0 or an errno.
int outputfile::placeunnamed() {
    char proc[32];
    procname(fd_, proc);
    // Between the link and the rename nothing but SIGKILL can end the process.
    const signalsheld held;
    if (!replaces_) {
        if (::linkat(AT_FDCWD, proc, dir_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != EEXIST) return errno;
        // Made by someone else meanwhile: replaced like any other.
    }
    for (int tries = 0; tries < 100; ++tries) {
        hiddenname name;
        makename(name);
        if (::linkat(AT_FDCWD, proc, dir_, name, AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        if (::renameat(dir_, name, dir_, name_.c_str()) != 0) {
            const int error = errno;
            ::unlinkat(dir_, name, 0);
            return error;
        }
        return 0;
    }
    return EEXIST;
}

bool outputfile::commit(std::string& reason) {
    int error = 0;
    switch (kind_) {
        case kind::none: error = EBADF; break;
        case kind::standardoutput: break;  // it stays open: it is the process's own
        case kind::inplace:
            if (::close(fd_) != 0 && errno != EINTR) error = errno;
            fd_ = -1;
            break;
        case kind::unnamed:
        case kind::named:
            error = place();
            if (error == 0) {
                // Make the new name itself durable.
                const int dir = ::openat(dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (dir >= 0) {
                    ::fsync(dir);
                    ::close(dir);
                }
            }
            break;
    }
    if (error != 0) {
        return fail(reason, text(error));
    }
    abandon();  // what is left: the directory's descriptor
    return true;
}

// The new file's data and mode on disk, then the file in place. Returns 0 or an errno.
int outputfile::place() {
    if (::fsync(fd_) != 0) return errno;
    if (replaces_) {
        // The owner and group first, since a change of owner clears the set-user-ID and
        // set-group-ID bits that the mode then sets. Where the process may not give the
        // file the old owner it may still give it the old group; where neither, the
        // file is the process's.
        if (::fchown(fd_, old_.st_uid, old_.st_gid) != 0 && errno == EPERM)
            (void)::fchown(fd_, static_cast<uid_t>(-1), old_.st_gid);
        if (::fchmod(fd_, old_.st_mode & 07777U) != 0) return errno;
    }
    if (kind_ == kind::unnamed) {
        const int error = placeunnamed();
        if (error != 0) return error;
        ::close(fd_);  // after fsync: nothing left to fail
        fd_ = -1;
        kind_ = kind::none;
        return 0;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && errno != EINTR) return errno;
    const signalsheld held;
    if (::renameat(dir_, tempname, dir_, name_.c_str()) != 0) return errno;
    forgettemp();
    kind_ = kind::none;
    return 0;
}

void outputfile::abandon() {
    if (kind_ == kind::named) {
        const signalsheld held;
        removetemp();
        forgettemp();
    }
    if (fd_ >= 0 && kind_ != kind::standardoutput) ::close(fd_);
    fd_ = -1;
    if (dir_ >= 0) ::close(dir_);
    dir_ = -1;
    kind_ = kind::none;
}

}  // namespace platform
