/*
 * Runs the program under test in a forked child under chosen conditions, such as another user, a
 * file size limit, closed standard descriptors or a system call filter, and collects its output
 * and exit status. The child arranges the conditions on itself and then executes the program,
 * while the parent sits in a poll loop that drains the pipes, serves an optional peer and waits
 * for the end. To hold a write, the child installs a seccomp filter and passes its listener over a
 * socket to the parent, where a supervisor answers the notifications. A separate probe tries the
 * filter and the change of user in a throwaway child and tells why they cannot be had.
 */
#include "support/child.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/process.h"

namespace testsupport {
namespace {

#if defined(__x86_64__)
// System call numbers differ between architectures, so the filter compares this value before it
// looks at a number.
constexpr uint32_t thisarch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t thisarch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t thisarch = 0;  // no filter here: the rows that need one are skipped
#endif

// The low 32 bits of a system call's argument, where the filter reads them.
constexpr uint32_t argument(unsigned i) {
    // Arguments are 64 bits wide but the filter loads 32-bit words, so on a big-endian machine the
    // low half lies 4 bytes further on. On a little-endian one argument(2) is 16 + 16 = 32.
    return static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * i +
                                 (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0));
}

// The kernel's own O_TMPFILE bit (the C library's O_TMPFILE adds O_DIRECTORY to it).
constexpr uint32_t tmpfilebit = static_cast<uint32_t>(O_TMPFILE & ~O_DIRECTORY);

// Builds the program that the kernel runs on each system call. Jump distances count the
// instructions to skip, so adding or removing one inside a block means changing the counts that
// pass over it.
std::vector<sock_filter> filter(const conditions& c) {
    std::vector<sock_filter> p;
    auto stmt = [&](uint16_t code, uint32_t k) { p.push_back(BPF_STMT(code, k)); };
    auto jump = [&](uint16_t code, uint32_t k, uint8_t yes, uint8_t no) {
        p.push_back(BPF_JUMP(code, k, yes, no));
    };
    constexpr uint16_t load = BPF_LD | BPF_W | BPF_ABS;
    constexpr uint16_t ret = BPF_RET | BPF_K;
    stmt(load, offsetof(seccomp_data, arch));
    // A match skips the next return; a call made under another architecture is allowed without
    // further tests.
    jump(BPF_JMP | BPF_JEQ | BPF_K, thisarch, 1, 0);
    stmt(ret, SECCOMP_RET_ALLOW);
    stmt(load, offsetof(seccomp_data, nr));
    if (c.notmpfile) {
        // openat(dir, name, flags, mode) with O_TMPFILE: EOPNOTSUPP. (The C library
        // opens every file through openat.)
        jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 4);
        stmt(load, argument(2));
        // With the bit set control falls into the error return; without it that one instruction is
        // skipped.
        jump(BPF_JMP | BPF_JSET | BPF_K, tmpfilebit, 0, 1);
        stmt(ret, SECCOMP_RET_ERRNO | EOPNOTSUPP);
        // The flags have replaced the call number in the accumulator, and the write test below
        // needs the number back. A call other than openat jumps past this line with the number
        // still loaded.
        stmt(load, offsetof(seccomp_data, nr));
    }
    if (c.holdwrite > 0) {
        // write(fd, ...) with fd past 2: to the test.
        jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 3);
        stmt(load, argument(0));
        // Descriptor 3 and up falls through to the notification; 0 to 2 skip it and reach the
        // final allow.
        jump(BPF_JMP | BPF_JGE | BPF_K, 3, 0, 1);
        stmt(ret, SECCOMP_RET_USER_NOTIF);
    }
    stmt(ret, SECCOMP_RET_ALLOW);
    return p;
}

// Installs the filter in this process; returns the listener for a held write, 0 when
// there is none, -1 on failure.
int install(const conditions& c) {
    if (!c.notmpfile && c.holdwrite == 0) return 0;
    if (thisarch == 0) return -1;
    std::vector<sock_filter> p = filter(c);
    sock_fprog prog{static_cast<unsigned short>(p.size()), p.data()};
    // Without this the kernel refuses a filter from an unprivileged process, which the child may
    // already be by now.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    const unsigned long flags = c.holdwrite > 0 ? SECCOMP_FILTER_FLAG_NEW_LISTENER : 0;
    // With the listener flag a successful call returns a new descriptor, otherwise 0.
    const long r = ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &prog);
    if (r < 0) return -1;
    return c.holdwrite > 0 ? static_cast<int>(r) : 0;
}

void nobody(uid_t& uid, gid_t& gid) {
    const passwd* pw = ::getpwnam("nobody");
    // 65534 is the customary number for nobody, used when the user database has no such entry.
    uid = pw != nullptr ? pw->pw_uid : 65534;
    gid = pw != nullptr ? pw->pw_gid : 65534;
}

// The order matters: groups and group id go first, because once the user id is given up the
// process may no longer change them. Setting real, effective and saved ids together leaves no way
// back. A process that is not root counts as unprivileged already.
bool becomeunprivileged() {
    if (::geteuid() != 0) return true;
    uid_t uid = 0;
    gid_t gid = 0;
    nobody(uid, gid);
    return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
           ::setresuid(uid, uid, uid) == 0;
}

// Passes a descriptor as ancillary data; the receiver gets its own duplicate, so the sender may
// close its copy. The one byte of ordinary data is there because a stream socket does not carry
// ancillary data alone.
void sendfd(int socket, int fd) {
    char data = 0;
    iovec iov{&data, 1};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = space;
    msg.msg_controllen = sizeof space;
    cmsghdr* cm = CMSG_FIRSTHDR(&msg);
    cm->cmsg_level = SOL_SOCKET;
    cm->cmsg_type = SCM_RIGHTS;
    cm->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(cm), &fd, sizeof fd);
    (void)::sendmsg(socket, &msg, 0);
}

int receivefd(int socket) {
    char data = 0;
    iovec iov{&data, 1};
    alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = space;
    msg.msg_controllen = sizeof space;
    // A result of 0 means that the other end closed without sending, as when the child gave up
    // before it had a listener.
    if (::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC) <= 0) return -1;
    cmsghdr* cm = CMSG_FIRSTHDR(&msg);
    if (cm == nullptr || cm->cmsg_type != SCM_RIGHTS) return -1;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(cm), sizeof fd);
    return fd;
}

// Reads what is there; false at the end of the data or on an error.
bool drain(int fd, std::string& into) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // An empty non-blocking descriptor gives EAGAIN, hence true: more may come. On a blocking
        // one the loop runs until the data ends.
        return n < 0 && errno == EAGAIN;
    }
}

// Lets held writes go on, or holds one; owns the listener.
class supervisor {
public:
    explicit supervisor(int listener) : fd_(listener) {
        // The running kernel's structures may be larger than those in the headers, so the buffers
        // take the larger of both sizes.
        seccomp_notif_sizes sizes{};
        if (::syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) == 0) {
            notifsize_ = std::max<size_t>(sizes.seccomp_notif, sizeof(seccomp_notif));
            respsize_ = std::max<size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp));
        }
    }
    ~supervisor() {
        if (fd_ >= 0) ::close(fd_);
    }
    supervisor(const supervisor&) = delete;
    supervisor& operator=(const supervisor&) = delete;
    int fd() const { return fd_; }

    // Takes one notification; returns its id, or 0 when none could be taken, and in
    // `file` what the descriptor written to names.
    uint64_t take(std::string& file) {
        // The kernel requires the receive buffer to be zeroed and rejects it otherwise.
        std::vector<unsigned char> buf(notifsize_, 0);
        if (::ioctl(fd_, SECCOMP_IOCTL_NOTIF_RECV, buf.data()) != 0) return 0;
        seccomp_notif n{};
        std::memcpy(&n, buf.data(), sizeof n);
        char link[64];
        // The first argument of the held write is its descriptor, and the link under /proc leads
        // from that number to the file's path.
        std::snprintf(link, sizeof link, "/proc/%d/fd/%llu", n.pid,
                      static_cast<unsigned long long>(n.data.args[0]));
        char target[PATH_MAX] = {};
        const ssize_t length = ::readlink(link, target, sizeof target - 1);
        // readlink adds no terminator, so the length decides; on failure the name is empty and
        // matches no directory.
        file.assign(target, length > 0 ? static_cast<size_t>(length) : 0);
        return n.id;
    }

    void letgo(uint64_t id) {
        std::vector<unsigned char> buf(respsize_, 0);
        seccomp_notif_resp r{};
        r.id = id;
        // Tells the kernel to carry out the original write as if it had not been stopped; the
        // error and value fields have to stay 0 with this flag.
        r.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        std::memcpy(buf.data(), &r, sizeof r);
        (void)::ioctl(fd_, SECCOMP_IOCTL_NOTIF_SEND, buf.data());
    }

    void stop() {
        ::close(fd_);
        // poll passes over a negative descriptor, and the destructor will not close it a second
        // time.
        fd_ = -1;
    }

private:
    int fd_;
    size_t notifsize_ = sizeof(seccomp_notif);
    size_t respsize_ = sizeof(seccomp_notif_resp);
};

}  // namespace

// Returns an empty string when the conditions can be had, otherwise the reason. It tries them in a
// child because neither a filter nor a dropped user id can be undone in the calling process.
std::string cannotmake(const conditions& c) {
    if ((c.notmpfile || c.holdwrite > 0) && thisarch == 0)
        return "no seccomp filter for this architecture in the test";
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (install(c) < 0) ::_exit(1);
        // access judges by the real user id, which the change of user has also set, so the answer
        // holds for the user that would run the binary.
        if (c.unprivileged && (!becomeunprivileged() || ::access(TESTCARD_BINARY, X_OK) != 0))
            ::_exit(2);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "the probe failed";
    if (WEXITSTATUS(status) == 1) return "seccomp filters are not allowed here";
    if (WEXITSTATUS(status) == 2) return "nobody cannot run the binary from where it is built";
    return {};
}

// Returns once the child has been reaped. When the chosen write arrives, onhold is called with the
// child's pid: true, or no callback, lets the write go on, and false leaves the child stopped in
// it.
childrun runchild(const std::vector<std::string>& args, const conditions& c,
                  const holdaction& onhold, peer* other) {
    childrun result;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    int pass[2] = {-1, -1};
    // All these descriptors close on exec. The copies that dup2 makes on 0, 1 and 2 do not inherit
    // that flag, so those are what the program receives.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pass) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Keeps a run that dies from a signal from leaving a core file.
        const rlimit nocore{0, 0};
        ::setrlimit(RLIMIT_CORE, &nocore);
        if (c.filesize != RLIM_INFINITY) {
            const rlimit size{c.filesize, c.filesize};
            ::setrlimit(RLIMIT_FSIZE, &size);
        }
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup2(null, 0);
        if (c.closestdout) {
            ::close(1);
        } else if (c.stdoutfile.empty()) {
            ::dup2(out[1], 1);
        } else {
            // Opened before the change of user, so the file is created with the rights of the
            // test's own user.
            const int f =
                ::open(c.stdoutfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ::dup2(f, 1);
        }
        if (c.closestderr)
            ::close(2);
        else
            ::dup2(err[1], 2);
        if (c.closestdin) ::close(0);
        // Status 125 reports that the conditions could not be arranged; the caller sees it as the
        // run's exit status.
        if (c.unprivileged && !becomeunprivileged()) ::_exit(125);
        const int listener = install(c);
        if (listener < 0) ::_exit(125);
        if (listener > 0) {
            // The filter is already in force here. Sending uses sendmsg, which it lets through; a
            // plain write to this socket would be held before the parent has the listener to
            // release it.
            sendfd(pass[1], listener);
            ::close(listener);
        }
        exectestcard(args);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::close(pass[1]);
    // This descriptor becomes readable when the child ends, which wakes poll at once. If it cannot
    // be had, the loop falls back on a 20 ms timeout and asks waitpid each time round.
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // Waits for the listener to arrive. The parent's copy of the sending end had to be closed
    // first, or a child that exits early would leave this waiting instead of ending the data.
    supervisor notes(c.holdwrite > 0 ? receivefd(pass[0]) : -1);
    ::close(pass[0]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    // A run that hangs (a fault: say, a FIFO opened with no reader) is ended after a
    // generous while, so that the test fails rather than waits for its own timeout.
    auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int writes = 0;
    bool outopen = true;
    bool erropen = true;
    bool done = false;
    while (!done) {
        // The slots keep fixed positions, as the code below refers to them by index; a source that
        // is absent or finished has a negative descriptor, which poll ignores.
        pollfd p[5] = {{exited, POLLIN, 0},
                       {outopen ? out[0] : -1, POLLIN, 0},
                       {erropen ? err[0] : -1, POLLIN, 0},
                       {notes.fd(), POLLIN, 0},
                       {other != nullptr ? other->fd : -1, POLLIN, 0}};
        if (::poll(p, 5, exited >= 0 ? 1000 : 20) < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > giveup) {
            ::kill(pid, SIGKILL);
            result.err += "[the run hung and was killed]";
            // Moves the deadline out of reach, so the kill and its message happen once while the
            // loop goes on to reap the child.
            giveup = std::chrono::steady_clock::time_point::max();
        }
        // At the end of the data the pipe leaves the poll set; otherwise its hang-up would wake
        // poll again and again.
        if (p[1].revents != 0 && !drain(out[0], result.out)) outopen = false;
        if (p[2].revents != 0 && !drain(err[0], result.err)) erropen = false;
        if ((p[3].revents & POLLIN) != 0) {
            std::string file;
            const uint64_t id = notes.take(file);
            // The added slash keeps a neighbour with the same beginning out: for /tmp/a, the file
            // /tmp/a/x counts and /tmp/ab does not.
            const bool counts = id != 0 && file.rfind(c.holdunder + "/", 0) == 0;
            // The counter moves only for writes that count. With holdwrite at 2 the first such
            // write is let go below and the second is held.
            if (counts && ++writes == c.holdwrite && !result.held) {
                result.held = true;
                if (onhold == nullptr || onhold(pid)) notes.letgo(id);
            } else if (id != 0) {
                notes.letgo(id);
            }
        } else if ((p[3].revents & (POLLHUP | POLLERR)) != 0) {
            // The hang-up means that no process uses the filter any more, so no further
            // notification can come.
            notes.stop();
        }
        if (other != nullptr && other->fd >= 0 && (p[4].revents & (POLLIN | POLLHUP)) != 0) {
            // A peer starts as a listening socket or as a connection. The first accepted
            // connection takes the listener's place in the structure, and from then on the same
            // slot delivers data.
            if (other->listening) {
                const int conn = ::accept4(other->fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (conn >= 0) {
                    ::close(other->fd);
                    other->fd = conn;
                    other->listening = false;
                }
            } else if (!drain(other->fd, other->got)) {
                ::close(other->fd);
                other->fd = -1;
            }
        }
        int status = 0;
        // Blocks only when the child is known to have ended, so the loop keeps serving pipes and
        // notifications until then.
        const pid_t w = ::waitpid(pid, &status, exited >= 0 && p[0].revents != 0 ? 0 : WNOHANG);
        if (w == pid) {
            // A death by signal is given as a shell would: SIGKILL, number 9, becomes 137.
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            done = true;
        }
    }
    // What the child left in the pipes and with the peer.
    ::fcntl(out[0], F_SETFL, 0);
    ::fcntl(err[0], F_SETFL, 0);
    // The pipes block again by now, so this reads to the true end of the data and not just to a
    // momentary gap.
    drain(out[0], result.out);
    drain(err[0], result.err);
    // A peer that was never connected to has nothing to read.
    if (other != nullptr && other->fd >= 0 && !other->listening) drain(other->fd, other->got);
    ::close(out[0]);
    ::close(err[0]);
    if (exited >= 0) ::close(exited);
    return result;
}

}  // namespace testsupport
