// What the selection sees and does, in-process: the console captured (standard error,
// where biosputs writes), the keyboard played from a script, the pauses recorded.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/keys.h"
#include "platform/services.h"

namespace selecttest {

// Everything written to standard error while it exists.
class console {
public:
    console() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~console() {
        release();
        std::fclose(file_);
    }
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    std::string text() {
        release();
        std::string s;
        std::rewind(file_);
        char buf[4096];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) s.append(buf, n);
        return s;
    }

private:
    void release() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// Keystrokes from a script; when it runs out, ESC, as at the end of input.
class scriptedkeys final : public platform::keyboard {
public:
    uint16_t wait() override {
        ++waits;
        if (script.empty()) return keychar::esc;
        const uint16_t k = script.front();
        script.pop_front();
        return k;
    }
    uint16_t peek() override { return script.empty() ? 0 : script.front(); }

    std::deque<uint16_t> script;
    int waits = 0;
};

class recordedtime final : public platform::timesource {
public:
    void now(timeofday& t) override { t = {}; }
    void pause(uint32_t milliseconds) override { pauses.push_back(milliseconds); }

    std::vector<uint32_t> pauses;
};

// The keys of a text, one keystroke per byte with no scan code.
inline std::deque<uint16_t> keysof(const std::string& text) {
    std::deque<uint16_t> k;
    for (const char c : text) k.push_back(static_cast<uint8_t>(c));
    return k;
}

// An argument vector as the program gets it: the program name, the words, nullptr.
class arguments {
public:
    explicit arguments(const std::vector<std::string>& words) {
        words_.reserve(words.size() + 1);
        words_.emplace_back("testcard");
        for (const auto& w : words) words_.push_back(w);
        for (auto& w : words_) argv_.push_back(w.data());
        argv_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return argv_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> argv_;
};

inline const std::string drivermenu =
    "\r\n"
    "        Select graph driver:\r\n"
    "0. CGA       1. MCGA      2. EGA       3. EGA64     4. EGAMONO\r\n"
    "5. IBM8514   6. HGC       7. ATT400    8. VGA       9. PC3270\r\n"
    "        Enter # of the item or ENTER to detect: ";

inline const std::string modemenu =
    "\r\n"
    "        Select graph mode:\r\n"
    "0. CGAC0     1. CGAC1     2. CGAC2     3. CGAC3     4. CGAHI\r\n"
    "5. MCGAC0    6. MCGAC1    7. MCGAC2    8. MCGAC3    9. MCGAMED\r\n"
    "A. MCGAHI    B. EGALO     C. EGAHI     D. EGA64LO   E. EGA64HI\r\n"
    "F. EGAMONOHI G. HGCHI     H. ATT400C0  I. ATT400C1  J. ATT400C2\r\n"
    "K. ATT400C3  L. ATT400MED M. ATT400HI  N. VGALO     O. VGAMED\r\n"
    "P. VGAHI     Q. PC3270HI  R. IBM8514LO S. IBM8514HI\r\n"
    "        Enter # of the item or ENTER for default: ";

}  // namespace selecttest
