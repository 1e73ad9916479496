// Every kind of place --output can point at, through the built executable: for each,
// the exit status, the message, what is at the path afterwards, and that nothing was
// left beside it (no temporary file, hidden or not).
//
// Rows that need root (device nodes, mounts, other owners) are skipped when the suite
// runs as another user, and the read-only directory runs as nobody when it runs as
// root, since root writes into any directory; a skipped row says why in the summary
// that the test prints. The summary is also the record of what each row did.
//
// Signals during the write: the picture's fifth write is held in the kernel (see
// support/child.h) and the signal sent while it is held, so it always lands in the
// middle of the picture, whatever the machine's speed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::childrun;
using testsupport::conditions;
using testsupport::readfile;
using testsupport::writefile;

const std::string oldpicture = "the picture of an earlier run";

// The card every row writes, as written to standard output.
const std::string& thecard() {
    static const std::string card =
        testsupport::runtestcard({"VGA", "--time", "12:00:00", "--output", "-"}).out;
    return card;
}

mode_t umaskvalue() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// One row's world: what it made before the run and what it expects after.
struct scene {
    std::string dir;   // the row's own directory
    std::string path;  // the word after --output
    std::string file;  // the file that is to hold the card (the links followed)
    mode_t mode = 0;   // the mode the card must have there
    bool owner = false;  // it must have this owner and group too
    uid_t uid = 0;
    gid_t gid = 0;
    std::string link, linktext;  // a link that must stay as it was
    dev_t device = 0;            // the numbers of a device that must stay
    testsupport::peer other;     // a FIFO's reader or a socket's listener
    std::vector<std::string> mounts;
    conditions when;
    std::string seen;  // what the hold action found
    std::string skip;  // why the row cannot be made here
};

bool isroot() { return ::geteuid() == 0; }

void newfile(scene& s, const std::string& name) {
    s.path = s.file = s.dir + "/" + name;
    s.mode = 0666 & ~umaskvalue();
}

void oldfile(scene& s, const std::string& name, mode_t mode) {
    s.path = s.file = s.dir + "/" + name;
    writefile(s.file, oldpicture);
    ::chmod(s.file.c_str(), mode);
    s.mode = mode;
}

void makelink(scene& s, const std::string& name, const std::string& to) {
    ::symlink(to.c_str(), (s.dir + "/" + name).c_str());
}

void keeplink(scene& s, const std::string& name, const std::string& to) {
    makelink(s, name, to);
    s.path = s.link = s.dir + "/" + name;
    s.linktext = to;
}

void device(scene& s, unsigned minor) {
    s.path = s.file = s.dir + "/dev";
    if (!isroot()) {
        s.skip = "mknod needs root";
        return;
    }
    s.device = ::makedev(1, minor);
    ::mknod(s.path.c_str(), S_IFCHR | 0666, s.device);
}

void fifo(scene& s) {
    s.path = s.dir + "/fifo";
    ::mkfifo(s.path.c_str(), 0666);
    // Open before the run, so that the program's open finds its reader at once.
    s.other.fd = ::open(s.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// A small tmpfs at dir/fs holding the old picture at fs/card.png.
void tmpfs(scene& s, const char* size) {
    const std::string at = s.dir + "/fs";
    fs::create_directory(at);
    if (!isroot()) {
        s.skip = "mounting a tmpfs needs root";
        return;
    }
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, size) != 0) {
        s.skip = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
        return;
    }
    s.mounts.push_back(at);
    oldfile(s, "fs/card.png", 0644);
}

// Fills the file system that holds `path` to the last block.
void fill(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(4096, 'x');
    for (size_t size = block.size(); size > 0; size /= 2)
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    ::close(fd);
}

// What is at the path afterwards: checks it and says it in a few words.
using afterfn = std::string (*)(const scene&, const childrun&);

std::string modetext(mode_t m) {
    char text[8];
    std::snprintf(text, sizeof text, "%03o", static_cast<unsigned>(m & 07777));
    return text;
}

std::string linkstays(const scene& s) {
    if (s.link.empty()) return {};
    std::error_code ec;
    EXPECT_TRUE(fs::is_symlink(s.link, ec)) << s.link << " is no longer a link";
    EXPECT_EQ(fs::read_symlink(s.link, ec).string(), s.linktext);
    return ", the link as it was";
}

std::string card(const scene& s, const childrun&) {
    EXPECT_TRUE(readfile(s.file) == thecard()) << s.file << " does not hold the card";
    struct stat st {};
    EXPECT_EQ(::lstat(s.file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(modetext(st.st_mode), modetext(s.mode));
    std::string said = "the card, mode " + modetext(st.st_mode);
    if (s.owner) {
        EXPECT_EQ(st.st_uid, s.uid);
        EXPECT_EQ(st.st_gid, s.gid);
        said += ", owner " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
    }
    return said + linkstays(s);
}

std::string old(const scene& s, const childrun&) {
    EXPECT_EQ(readfile(s.file), oldpicture) << s.file << " changed";
    struct stat st {};
    EXPECT_EQ(::lstat(s.file.c_str(), &st), 0);
    EXPECT_EQ(modetext(st.st_mode), modetext(s.mode));
    return "the old file, mode " + modetext(st.st_mode) + linkstays(s);
}

std::string stilldevice(const scene& s, const childrun&) {
    struct stat st {};
    EXPECT_EQ(::lstat(s.file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << s.file << " is no longer a device";
    EXPECT_EQ(st.st_rdev, s.device);
    return "the device " + std::to_string(major(st.st_rdev)) + "," +
           std::to_string(minor(st.st_rdev)) + linkstays(s);
}

std::string peergotcard(const scene& s, const childrun&) {
    struct stat st {};
    EXPECT_EQ(::lstat(s.path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    EXPECT_TRUE(s.other.got == thecard()) << "the reader got " << s.other.got.size() << " bytes";
    return std::string(S_ISFIFO(st.st_mode) ? "the FIFO" : "the socket") +
           ", whose reader got the card";
}

std::string stillfifo(const scene& s, const childrun&) {
    struct stat st {};
    EXPECT_EQ(::lstat(s.path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    return "the FIFO";
}

std::string stdoutgotcard(const scene&, const childrun& r) {
    EXPECT_TRUE(r.out == thecard()) << "standard output got " << r.out.size() << " bytes";
    return "standard output got the card";
}

std::string stdoutfilegotcard(const scene& s, const childrun&) {
    EXPECT_TRUE(readfile(s.when.stdoutfile) == thecard());
    return "the file on standard output got the card";
}

std::string directory(const scene& s, const childrun&) {
    EXPECT_TRUE(fs::is_directory(s.path));
    return "the directory" + linkstays(s);
}

std::string nothing(const scene& s, const childrun&) {
    std::error_code ec;
    EXPECT_FALSE(fs::exists(fs::symlink_status(s.path, ec))) << s.path;
    return "nothing";
}

std::string linksonly(const scene& s, const childrun&) {
    return "nothing new" + linkstays(s);
}

std::string notwritten(const scene&, const childrun&) { return "nothing written"; }

std::string fdtwo(const scene& s, const childrun& r) {
    EXPECT_TRUE(r.held);
    EXPECT_EQ(s.seen, "/dev/null") << "descriptor 2 of the run while it wrote the picture";
    return card(s, r) + "; its descriptor 2 was " + s.seen;
}

// Every name under `dir`, the mounts included.
std::set<std::string> names(const std::string& dir) {
    std::set<std::string> all;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(
             dir, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        all.insert(it->path().string());
    return all;
}

// What the run left that was not there before, but for the file it was to make; and
// what went missing. Empty when nothing.
std::string strays(const std::set<std::string>& before, const std::set<std::string>& after,
                   const std::string& made) {
    std::string found;
    for (const std::string& n : after)
        if (before.count(n) == 0 && n != made) found += " left " + n;
    for (const std::string& n : before)
        if (after.count(n) == 0) found += " removed " + n;
    return found;
}

struct row {
    const char* what;
    void (*before)(scene&);
    conditions when;
    int status;
    const char* reason;  // of "testcard: cannot write 'PATH': REASON"; nullptr: no message
    afterfn after;
    bool (*onhold)(scene&, pid_t) = nullptr;
};

class OutputTargets : public testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::tempdir();
        ::chmod(dir_.c_str(), 0755);  // for the row that runs as nobody
        ASSERT_GT(thecard().size(), 1000U);
    }
    void TearDown() override { testsupport::removetree(dir_); }

    void check(const row& r) {
        SCOPED_TRACE(r.what);
        scene s;
        s.dir = dir_ + "/" + std::to_string(++rows_);
        fs::create_directory(s.dir);
        ::chmod(s.dir.c_str(), 0755);
        s.when = r.when;
        s.when.holdunder = fs::canonical(s.dir).string();  // as /proc names the files
        r.before(s);
        if (s.skip.empty()) s.skip = testsupport::cannotmake(s.when);
        if (!s.skip.empty()) {
            std::printf("%-48s skipped: %s\n", r.what, s.skip.c_str());
            for (const std::string& m : s.mounts) ::umount2(m.c_str(), MNT_DETACH);
            return;
        }
        const std::set<std::string> before = names(s.dir);
        testsupport::holdaction hold = nullptr;
        if (r.onhold != nullptr) hold = [&](pid_t pid) { return r.onhold(s, pid); };
        const childrun got =
            testsupport::runchild({"VGA", "--time", "12:00:00", "--output", s.path}, s.when,
                                  hold, s.other.fd >= 0 ? &s.other : nullptr);
        EXPECT_EQ(got.status, r.status);
        const std::string message =
            r.reason == nullptr ? ""
                                : "testcard: cannot write '" + s.path + "': " + r.reason + "\n";
        EXPECT_EQ(got.err, message);
        const std::string at = r.after(s, got);
        const std::string left = strays(before, names(s.dir), s.file);
        EXPECT_EQ(left, "");
        std::printf("%-48s status %3d, %s; afterwards %s; %s\n", r.what, got.status,
                    r.reason == nullptr ? "no message" : r.reason, at.c_str(),
                    left.empty() ? "nothing left beside it" : left.c_str());
        if (s.other.fd >= 0) ::close(s.other.fd);
        for (const std::string& m : s.mounts) ::umount2(m.c_str(), MNT_DETACH);
    }

    std::string dir_;
    int rows_ = 0;
};

const std::string name250(250, 'n');
const std::string name255 = std::string(251, 'n') + ".png";

TEST_F(OutputTargets, EachKindOfTarget) {
    const conditions plain{};
    conditions notmpfile;
    notmpfile.notmpfile = true;
    conditions holdthird;
    holdthird.holdwrite = 3;
    conditions asnobody;
    asnobody.unprivileged = true;
    conditions limited;
    limited.filesize = 4096;
    conditions limitednotmpfile = limited;
    limitednotmpfile.notmpfile = true;
    conditions noerr = holdthird;
    noerr.closestderr = true;
    const row rows[] = {
        {"a new file", [](scene& s) { newfile(s, "card.png"); }, plain, 0, nullptr, card},
        {"an existing file", [](scene& s) { oldfile(s, "card.png", 0644); }, plain, 0, nullptr,
         card},
        {"a 0600 file keeps its mode", [](scene& s) { oldfile(s, "card.png", 0600); }, plain, 0,
         nullptr, card},
        {"a 4755 file keeps its mode", [](scene& s) { oldfile(s, "card.png", 04755); }, plain, 0,
         nullptr, card},
        {"another's file keeps owner and group",
         [](scene& s) {
             oldfile(s, "card.png", 0640);
             s.owner = true;
             s.uid = 1234;
             s.gid = 5678;
             if (!isroot())
                 s.skip = "giving a file away needs root";
             else if (::chown(s.file.c_str(), s.uid, s.gid) != 0)
                 s.skip = "chown failed";
         },
         plain, 0, nullptr, card},
        {"a symlink", [](scene& s) {
             oldfile(s, "real.png", 0640);
             keeplink(s, "card.png", "real.png");
         },
         plain, 0, nullptr, card},
        {"a dangling symlink", [](scene& s) {
             fs::create_directory(s.dir + "/sub");
             newfile(s, "sub/made.png");
             keeplink(s, "card.png", "sub/made.png");
         },
         plain, 0, nullptr, card},
        {"a chain of relative and absolute links", [](scene& s) {
             fs::create_directory(s.dir + "/sub");
             oldfile(s, "real.png", 0604);
             makelink(s, "c.png", s.dir + "/real.png");
             makelink(s, "sub/b.png", "../c.png");  // relative to the link's own directory
             keeplink(s, "a.png", "sub/b.png");
         },
         plain, 0, nullptr, card},
        {"a loop of links", [](scene& s) {
             makelink(s, "b.png", "a.png");
             keeplink(s, "a.png", "b.png");
         },
         plain, 1, "Too many levels of symbolic links", linksonly},
        {"a link to a directory", [](scene& s) {
             fs::create_directory(s.dir + "/sub");
             keeplink(s, "card.png", "sub");
         },
         plain, 1, "Is a directory", directory},
        {"a character device like /dev/null", [](scene& s) { device(s, 3); }, plain, 0, nullptr,
         stilldevice},
        {"a character device like /dev/full", [](scene& s) { device(s, 7); }, plain, 1,
         "No space left on device", stilldevice},
        {"a link to a device", [](scene& s) {
             device(s, 3);
             keeplink(s, "card.png", "dev");
         },
         plain, 0, nullptr, stilldevice},
        {"a FIFO with a reader", fifo, plain, 0, nullptr, peergotcard},
        {"a FIFO whose reader goes (SIGPIPE)", fifo, holdthird, 128 + SIGPIPE, nullptr,
         stillfifo,
         [](scene& s, pid_t) {
             ::close(s.other.fd);
             s.other.fd = -1;
             return true;
         }},
        {"a socket with a listener", [](scene& s) {
             s.path = s.dir + "/socket";
             s.other.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
             s.other.listening = true;
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             std::snprintf(a.sun_path, sizeof a.sun_path, "%s", s.path.c_str());
             if (::bind(s.other.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
                 ::listen(s.other.fd, 1) != 0)
                 s.skip = "no socket: the path is too long for one";
         },
         plain, 0, nullptr, peergotcard},
        {"/dev/stdout on a pipe", [](scene& s) { s.path = "/dev/stdout"; }, plain, 0, nullptr,
         stdoutgotcard},
        {"/dev/fd/1 on a file", [](scene& s) {
             s.path = "/dev/fd/1";
             s.when.stdoutfile = s.dir + "/out.png";
             writefile(s.when.stdoutfile, "");
         },
         plain, 0, nullptr, stdoutfilegotcard},
        {"/dev/fd/N of a descriptor not open", [](scene& s) { s.path = "/dev/fd/9"; }, plain, 1,
         "No such file or directory", notwritten},
        {"- on /dev/full", [](scene& s) {
             s.path = "-";
             s.when.stdoutfile = "/dev/full";
         },
         plain, 1, "No space left on device", notwritten},
        {"a directory", [](scene& s) {
             s.path = s.dir + "/sub";
             fs::create_directory(s.path);
         },
         plain, 1, "Is a directory", directory},
        {"a path ending in a slash", [](scene& s) { s.path = s.dir + "/new/"; }, plain, 1,
         "Is a directory", nothing},
        {"a directory that does not exist", [](scene& s) { s.path = s.dir + "/none/card.png"; },
         plain, 1, "No such file or directory", nothing},
        {"a read-only directory (as nobody)", [](scene& s) {
             fs::create_directory(s.dir + "/ro");
             oldfile(s, "ro/card.png", 0644);
             ::chmod((s.dir + "/ro").c_str(), 0555);
         },
         asnobody, 1, "Permission denied", old},
        {"a read-only file system", [](scene& s) {
             tmpfs(s, "size=1m");
             if (s.skip.empty() &&
                 ::mount(nullptr, s.mounts[0].c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                         nullptr) != 0)
                 s.skip = "cannot remount read-only";
         },
         plain, 1, "Read-only file system", old},
        {"a full file system", [](scene& s) {
             tmpfs(s, "size=64k");
             if (s.skip.empty()) fill(s.dir + "/fs/filler");
         },
         plain, 1, "No space left on device", old},
        {"a full file system, no O_TMPFILE", [](scene& s) {
             tmpfs(s, "size=64k");
             if (s.skip.empty()) fill(s.dir + "/fs/filler");
         },
         notmpfile, 1, "No space left on device", old},
        {"a 250-byte name", [](scene& s) { newfile(s, name250); }, plain, 0, nullptr, card},
        {"a 255-byte name replaced, no O_TMPFILE",
         [](scene& s) { oldfile(s, name255, 0644); }, notmpfile, 0, nullptr, card},
        {"a file-size limit", [](scene& s) { oldfile(s, "card.png", 0644); },
         limited, 1, "File too large", old},
        {"a file-size limit, no O_TMPFILE", [](scene& s) { oldfile(s, "card.png", 0644); },
         limitednotmpfile, 1, "File too large", old},
        {"a new file, no O_TMPFILE", [](scene& s) { newfile(s, "card.png"); }, notmpfile, 0,
         nullptr, card},
        {"a 0600 file, no O_TMPFILE", [](scene& s) { oldfile(s, "card.png", 0600); }, notmpfile,
         0, nullptr, card},
        {"standard error closed", [](scene& s) { newfile(s, "card.png"); },
         noerr, 0, nullptr, fdtwo,
         [](scene& s, pid_t pid) {
             std::error_code ec;
             s.seen = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/2", ec).string();
             return true;
         }},
    };
    for (const row& r : rows) check(r);
}

// An ending signal while the picture is half written: the status of that signal, the
// old file as it was, and nothing beside it. Only SIGKILL, which no process can catch,
// leaves the hidden file where the file system cannot make one without a name.
struct signalcase {
    int signo;
    bool notmpfile;
};

void PrintTo(const signalcase& c, std::ostream* os) {
    *os << "signal " << c.signo << (c.notmpfile ? ", no O_TMPFILE" : "");
}

class SignalDuringTheWrite : public testing::TestWithParam<signalcase> {
protected:
    void SetUp() override { dir_ = testsupport::tempdir(); }
    void TearDown() override { testsupport::removetree(dir_); }
    std::string dir_;
};

TEST_P(SignalDuringTheWrite, LeavesTheOldFileAndNothingElse) {
    const signalcase c = GetParam();
    conditions when;
    when.notmpfile = c.notmpfile;
    when.holdwrite = 2;  // the picture begun: its head is out, its pixels on the way
    when.holdunder = fs::canonical(dir_).string();
    if (const std::string why = testsupport::cannotmake(when); !why.empty()) GTEST_SKIP() << why;
    const std::string target = dir_ + "/card.png";
    writefile(target, oldpicture);
    const testsupport::childrun r = testsupport::runchild(
        {"VGA", "--output", target}, when, [&](pid_t pid) {
            ::kill(pid, c.signo);
            return false;
        });
    EXPECT_TRUE(r.held);
    EXPECT_EQ(r.status, 128 + c.signo);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readfile(target), oldpicture);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename() != "card.png") left.push_back(e.path().filename());
    if (c.signo == SIGKILL && c.notmpfile) {
        ASSERT_EQ(left.size(), 1U);
        EXPECT_EQ(left[0].rfind(".testcard-", 0), 0U) << left[0];
    } else {
        EXPECT_TRUE(left.empty()) << left[0];
    }
}

std::vector<signalcase> signalcases() {
    std::vector<signalcase> all;
    for (const int s :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM,
          SIGPROF, SIGIO, SIGPWR, SIGXCPU, SIGSYS, SIGTRAP, SIGABRT,
#ifdef SIGSTKFLT
          SIGSTKFLT,
#endif
          SIGRTMIN, SIGRTMAX, SIGKILL})
        for (const bool named : {false, true}) all.push_back({s, named});
    return all;
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, SignalDuringTheWrite, testing::ValuesIn(signalcases()),
                         [](const testing::TestParamInfo<signalcase>& p) {
                             const char* abbrev = sigabbrev_np(p.param.signo);
                             const std::string name =
                                 abbrev != nullptr ? abbrev : "RT" + std::to_string(p.param.signo);
                             return name + (p.param.notmpfile ? "_NoTmpfile" : "_Unnamed");
                         });

}  // namespace
