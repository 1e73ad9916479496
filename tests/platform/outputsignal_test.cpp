// A signal while --output writes its picture: the run ends with 128 + the signal's
// number, the old FILE stays as it was and nothing half-written is left beside it.
//
// The signal is sent the moment the temporary file appears in the directory (inotify),
// so it lands while the picture is being encoded into it, not by luck of timing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

using testsupport::readfile;
using testsupport::removetree;
using testsupport::tempdir;
using testsupport::writefile;

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

// Starts testcard with `args`, standard input and output on /dev/null, standard error
// to a pipe whose read end is returned in *err.
pid_t start(const std::vector<std::string>& args, int* err) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(p[1], 2);
        testsupport::exectestcard(args);
    }
    ::close(p[1]);
    *err = p[0];
    return pid;
}

std::string drain(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

int statusof(int wstatus) {
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

class OutputSignalTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { dir_ = tempdir(); }
    void TearDown() override { removetree(dir_); }
    std::string dir_;
};

// One run with the signal sent as soon as the temporary file appears; returns its exit
// status, or -1 when no temporary file appeared.
int interrupted(const std::vector<std::string>& args, const std::string& dir, int signo,
                std::string* console) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || ::inotify_add_watch(watch, dir.c_str(), IN_CREATE) < 0) return -1;
    int err = -1;
    const pid_t pid = start(args, &err);
    if (pid < 0) return -1;
    bool sent = false;
    int wstatus = 0;
    for (;;) {
        pollfd p{watch, POLLIN, 0};
        ::poll(&p, 1, 5);
        alignas(inotify_event) char buf[4096];
        const ssize_t n = ::read(watch, buf, sizeof buf);
        for (ssize_t off = 0; !sent && n > 0 && off < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + off);
            if (e->len > 0 && std::string(e->name) != "card.png") {
                ::kill(pid, signo);
                sent = true;
            }
            off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        if (::waitpid(pid, &wstatus, WNOHANG) == pid) break;
    }
    ::close(watch);
    *console = drain(err);
    return sent ? statusof(wstatus) : -1;
}

TEST_P(OutputSignalTest, ASignalDuringTheWriteLeavesTheOldFileOrTheNewOneAndNothingElse) {
    const int signo = GetParam();
    // The largest picture, for the longest encoding.
    const std::vector<std::string> words = {"IBM8514", "IBM8514HI", "--time", "12:00:00",
                                            "--output"};
    const std::string reference = dir_ + "/reference.png";
    std::vector<std::string> args = words;
    args.push_back(reference);
    ASSERT_EQ(testsupport::runtestcard(args).status, 0);
    const std::string picture = readfile(reference);
    std::filesystem::remove(reference);

    const std::string target = dir_ + "/card.png";
    args.back() = target;
    const std::string old = "the picture of an earlier run";
    // A busy machine may let the write finish before the signal arrives; a few tries give
    // it every chance to land in the middle, and every try must leave things whole.
    bool landed = false;
    for (int attempt = 0; attempt < 5 && !landed; ++attempt) {
        writefile(target, old);
        std::string console;
        const int status = interrupted(args, dir_, signo, &console);
        ASSERT_NE(status, -1) << "no temporary file appeared: " << console;
        ASSERT_TRUE(status == 128 + signo || status == 0) << status << ": " << console;
        const std::string now = readfile(target);
        EXPECT_TRUE(now == old || now == picture)
            << "card.png holds " << now.size() << " bytes, neither the old file nor the card";
        EXPECT_EQ(entries(dir_), std::vector<std::string>{"card.png"})
            << "something was left beside the picture";
        landed = status == 128 + signo && now == old;
    }
    EXPECT_TRUE(landed) << "the signal never arrived while the picture was being written";
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, OutputSignalTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(sigabbrev_np(p.param));
                         });

}  // namespace
