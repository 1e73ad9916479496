// Where the --output file goes and how it gets there; what goes into it is the PNG
// writer's business.
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// One output target, from open() to commit(); destroyed before a commit, it is
// abandoned and whatever was at the path stays as it was.
//
// - "-" is standard output, which must not be a terminal.
// - A name that does not exist yet, or an existing regular file: the new file is
//   written in the directory that is to hold it and put in place by one link or rename,
//   so that a reader sees either the old file or the whole new one, and a failure leaves
//   the old one untouched. A replaced file keeps its mode bits, and its owner and group
//   where the process may set them (root may; others keep the group if they belong to
//   it). While it is written the new file has no name (O_TMPFILE), so no way out of the
//   process, SIGKILL included, can leave it behind; putting it over an old file takes a
//   link to a hidden name and a rename, with every signal held off in between, so only
//   SIGKILL or a crash of the machine between those two calls leaves it. Where the file
//   system cannot make a file without a name, it is a hidden file with a short name
//   (".testcard-" and six characters, so that a name of 255 bytes can still be
//   replaced), removed on failure and by the handlers of every signal that ends the
//   process by default; only SIGKILL leaves that one.
// - A symbolic link, or a chain of them (up to 40): the links stay, and the file the
//   last one names is written as above, in its own directory; a dangling link's file
//   is made. A chain that loops gives ELOOP.
// - Any other existing file (a character or block device, a FIFO, a socket) is opened
//   and written in place, as a shell redirection would; opening a FIFO waits for its
//   reader, as a shell does. A terminal is refused. /dev/stdout, /dev/fd/N and
//   /proc/self/fd/N name a descriptor of the process: the picture goes to that very
//   descriptor, at its offset, as "-" does for standard output.
// - A directory is refused (EISDIR).
//
// A file-size limit makes writes fail with EFBIG rather than end the process: open()
// sets SIGXFSZ to be ignored.
class outputfile {
public:
    outputfile() = default;
    ~outputfile();
    outputfile(const outputfile&) = delete;
    outputfile& operator=(const outputfile&) = delete;

    // Makes `path` ready for writing. Returns false with the reason (errno's text, or a
    // few words of its own).
    bool open(const std::string& path, std::string& reason);

    // Where the data goes.
    int fd() const { return fd_; }

    // All data written: flushes it and puts the file in place. Returns false with the
    // reason, and whatever was at the path stays as it was.
    bool commit(std::string& reason);

private:
    // What fd_ writes to: standard output, the target itself, a new file without a name
    // or with a hidden one.
    enum class kind { none, standardoutput, inplace, unnamed, named };

    bool openinplace(struct stat& st, std::string& reason);
    bool openlinked(std::string& reason);
    bool writeinplace(std::string& reason);
    bool opennew(const struct stat* old, std::string& reason);
    // Puts the new file in place (kind none after it). Returns 0 or an errno.
    int place();
    int placeunnamed();
    void abandon();
    // Gives up on the target: `why` becomes the reason, nothing is left. Returns false.
    bool fail(std::string& reason, const std::string& why);

    kind kind_ = kind::none;
    int fd_ = -1;
    int dir_ = -1;      // the directory that holds the file (O_PATH)
    std::string name_;  // its name there
    bool replaces_ = false;
    struct stat old_ {};  // the file replaced, when replaces_
};

}  // namespace platform
