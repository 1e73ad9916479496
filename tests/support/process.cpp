/*
 * Forks the program with a pipe on each standard descriptor, then feeds its input and drains both
 * its outputs in one poll loop. Handling all three together matters: a parent that wrote
 * everything first could block on a full pipe while the child blocks on its own. The child is
 * reaped only after both outputs have ended. The file helpers raise no test failure themselves, so
 * a caller sees trouble only in what they return or leave behind.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

extern "C" char** environ;

outcome runtestcard(const std::vector<std::string>& args, const std::string& input,
                    const std::string& dir) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps the original pipe ends out of the new program; the dup2 copies lack the
    // flag and survive. Otherwise the child would hold a write end of its own input and never see
    // it end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0)
        return {};
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=")) continue;
        env.push_back(v);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // 126 tells a directory that can't be entered from a binary that can't be run, which gives
        // 127.
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
        exectestcard(args, &env);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    outcome o;
    size_t sent = 0;
    int infd = in[1];
    if (input.empty()) {
        ::close(infd);
        infd = -1;
    }
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    if (infd >= 0) ::fcntl(infd, F_SETFL, O_NONBLOCK);
    bool outopen = true, erropen = true;
    while (outopen || erropen) {
        pollfd p[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {infd, POLLOUT, 0}};
        ::poll(p, infd >= 0 ? 3 : 2, 1000);
        char buf[65536];
        for (int i = 0; i < 2; ++i) {
            bool& open = i == 0 ? outopen : erropen;
            if (!open) continue;
            // Both pipes are read whatever poll reported: a quiet one gives EAGAIN and stays open.
            const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
            if (n > 0)
                (i == 0 ? o.out : o.err).append(buf, static_cast<size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                open = false;
        }
        if (infd >= 0 && (p[2].revents & (POLLOUT | POLLERR)) != 0) {
            const ssize_t n = ::write(infd, input.data() + sent, input.size() - sent);
            if (n > 0) sent += static_cast<size_t>(n);
            // Counting the rest as sent drops it and lets the close below run.
            if (n < 0 && errno != EAGAIN) sent = input.size();
            if (sent == input.size()) {
                ::close(infd);
                infd = -1;
            }
        }
    }
    if (infd >= 0) ::close(infd);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit code 3 stays 3; death by signal 9 becomes 137.
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

void exectestcard(const std::vector<std::string>& args, const std::vector<std::string>* env) {
    std::string bin = TESTCARD_BINARY;
    // argv points into these strings, so they must stay unchanged until the exec.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    argv.push_back(bin.data());
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (env == nullptr) {
        ::execv(bin.c_str(), argv.data());
    } else {
        std::vector<std::string> envcopy = *env;
        std::vector<char*> envp;
        for (auto& e : envcopy) envp.push_back(e.data());
        envp.push_back(nullptr);
        ::execve(bin.c_str(), argv.data(), envp.data());
    }
    ::_exit(127);
}

std::string tempdir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base != nullptr ? base : "/tmp") + "/testcard-test.XXXXXX";
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return {};
    return name.data();
}

void removetree(const std::string& dir) {
    std::error_code ec;
    // Entries can't be removed from a directory without write permission, which a test may have
    // taken away. Only the top directory is changed.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir, ec);
}

std::string readfile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    // A file that can't be opened and an empty one both give an empty string.
    s << f.rdbuf();
    return s.str();
}

void writefile(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary);
    f << data;
}

}  // namespace testsupport
