#include "platform/options.h"

#include <cstring>
#include <string_view>

namespace platform {
namespace {

constexpr const char* hint = " (see 'testcard --help')\n";

// "HH:MM:SS", two digits each, 00:00:00 to 23:59:59.
bool parsetime(std::string_view s, timeofday& t) {
    if (s.size() != 8 || s[2] != ':' || s[5] != ':') return false;
    int v[3] = {};
    for (int f = 0; f < 3; ++f) {
        const char a = s[static_cast<size_t>(f) * 3];
        const char b = s[static_cast<size_t>(f) * 3 + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return false;
        v[f] = (a - '0') * 10 + (b - '0');
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59) return false;
    t = timeofday{static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                  static_cast<uint8_t>(v[2]), 0};
    return true;
}

bool parsemonitor(std::string_view s, int& n) {
    if (s.empty() || s.size() > 3) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1) return false;
    n = v;
    return true;
}

}  // namespace

bool takeoptions(int& argc, char** argv, options& opts, std::string& message) {
    int kept = 1;
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (ended || word.size() < 2 || word[0] != '-') {
            argv[kept++] = argv[i];
            continue;
        }
        if (word == "--") {
            ended = true;
            continue;
        }
        // --name=value or --name value
        std::string_view name = word;
        std::string_view value;
        bool inlinevalue = false;
        if (const size_t eq = word.find('=');
            word.starts_with("--") && eq != std::string_view::npos) {
            name = word.substr(0, eq);
            value = word.substr(eq + 1);
            inlinevalue = true;
        }
        const bool takesvalue = name == "--output" || name == "--time" || name == "--monitor";
        if (takesvalue && !inlinevalue) {
            if (i + 1 >= argc) {
                message = "testcard: option '" + std::string(name) + "' needs a value" + hint;
                return false;
            }
            value = argv[++i];
        }
        if (!takesvalue && inlinevalue) {
            message = "testcard: option '" + std::string(name) + "' takes no value" + hint;
            return false;
        }
        if (name == "--output") {
            if (value.empty()) {
                message = std::string("testcard: option '--output' needs a file name") + hint;
                return false;
            }
            opts.hasoutput = true;
            opts.output = value;
        } else if (name == "--time") {
            if (!parsetime(value, opts.time)) {
                message = "testcard: bad time '" + std::string(value) +
                          "' for '--time', expected HH:MM:SS" + hint;
                return false;
            }
            opts.hastime = true;
        } else if (name == "--monitor") {
            if (!parsemonitor(value, opts.monitor)) {
                message = "testcard: bad monitor number '" + std::string(value) +
                          "' for '--monitor', expected 1, 2, ..." + hint;
                return false;
            }
        } else if (name == "--window") {
            opts.window = true;
        } else if (name == "--help" || name == "-h") {
            opts.help = true;
        } else if (name == "--version") {
            opts.version = true;
        } else {
            message = "testcard: unknown option '" + std::string(word) + "'" + hint;
            return false;
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

std::string versiontext() { return std::string("testcard ") + TESTCARD_VERSION + "\n"; }

}  // namespace platform
