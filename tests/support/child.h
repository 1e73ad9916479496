// The testcard binary in a child process under conditions a test sets: another user, a
// file-size limit, a file system without O_TMPFILE, standard descriptors closed, standard
// output on a file, and one write of the picture held in the kernel while the test
// acts (sends a signal, closes a reader, looks at the child's descriptors).
//
// The file system without O_TMPFILE and the held write are made with a seccomp filter
// in the child: open with O_TMPFILE fails with EOPNOTSUPP, as it does on file systems
// that lack it, and a write to a descriptor past 2 goes to the test, which lets it go
// on or not. Nothing depends on timing: the child is inside that write for as long as
// the test wants.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct conditions {
    bool unprivileged = false;  // as nobody when the test runs as root
    rlim_t filesize = RLIM_INFINITY;
    bool notmpfile = false;
    bool closestdin = false;
    bool closestdout = false;
    bool closestderr = false;
    std::string stdoutfile;  // standard output on this file; empty: a pipe the test reads
    // Hold the Nth write to a file under `holdunder` (0: none). Other writes, such as the
    // sanitizers' probes through pipes of their own, go on.
    int holdwrite = 0;
    std::string holdunder;
};

// The other end of a FIFO or socket the child writes to, read while the child runs.
struct peer {
    int fd = -1;             // a FIFO's read end, or a listening socket
    bool listening = false;  // accept one connection on fd, then read that
    std::string got;
};

struct childrun {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
    bool held = false;  // the write to hold came
};

// What happens at the held write: called with the child's pid; true lets the write go
// on, false leaves it held (the test has sent a signal that ends the child).
using holdaction = std::function<bool(pid_t)>;

// Runs testcard with `args` under `c`, standard input on /dev/null.
childrun runchild(const std::vector<std::string>& args, const conditions& c,
                  const holdaction& onhold = nullptr, peer* other = nullptr);

// Whether the conditions can be made here: seccomp's user notification for a held
// write or the missing O_TMPFILE, a user to switch to. Empty when they can, else why not.
std::string cannotmake(const conditions& c);

}  // namespace testsupport
