#include "platform/options.h"

#include <getopt.h>

#include <string_view>
#include <vector>

#include "platform/cardsize.h"
#include "platform/quote.h"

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

// Option codes past any character, so that getopt's answers tell them from a short
// option it did not know.
enum : int {
    optoutput = 256,
    opttime,
    optwindow,
    optmonitor,
    optsize,
    optnative,
    optscale,
    optversion,
    opthelp = 'h'
};

constexpr option longoptions[] = {
    {"output", required_argument, nullptr, optoutput},
    {"time", required_argument, nullptr, opttime},
    {"window", no_argument, nullptr, optwindow},
    {"monitor", required_argument, nullptr, optmonitor},
    {"size", required_argument, nullptr, optsize},
    {"native", no_argument, nullptr, optnative},
    {"scale", required_argument, nullptr, optscale},
    {"help", no_argument, nullptr, opthelp},
    {"version", no_argument, nullptr, optversion},
    {nullptr, 0, nullptr, 0},
};

// The full name of an option, for messages ("--output", whatever abbreviation was typed).
std::string nameof(int code) {
    for (const option& o : longoptions)
        if (o.name != nullptr && o.val == code) return std::string("--") + o.name;
    return {};
}

// "WxH": two decimal numbers of at most five digits joined by a lower-case x, nothing
// else (no sign, no blank, no exponent), giving an accepted size.
bool parsesize(std::string_view s, int32_t& w, int32_t& h) {
    const size_t x = s.find('x');
    if (x == std::string_view::npos) return false;
    int32_t v[2] = {};
    const std::string_view part[2] = {s.substr(0, x), s.substr(x + 1)};
    for (int i = 0; i < 2; ++i) {
        if (part[i].empty() || part[i].size() > 5) return false;
        for (char c : part[i]) {
            if (c < '0' || c > '9') return false;
            v[i] = v[i] * 10 + (c - '0');
        }
    }
    if (!accepted(v[0], v[1])) return false;
    w = v[0];
    h = v[1];
    return true;
}

bool takesize(std::string_view value, options& opts, std::string& message) {
    if (!parsesize(value, opts.width, opts.height)) {
        message = "testcard: bad size " + quoted(value) + " for '--size', expected " +
                  sizerange + hint;
        return false;
    }
    opts.hassize = true;
    return true;
}

bool takescale(std::string_view value, options& opts, std::string& message) {
    if (value == "fit") {
        opts.scale = scaling::fit;
    } else if (value == "integer") {
        opts.scale = scaling::integer;
    } else {
        message = "testcard: bad scale " + quoted(value) +
                  " for '--scale', expected fit or integer" + hint;
        return false;
    }
    opts.hasscale = true;
    return true;
}

// The options that cannot go together.
bool consistent(const options& opts, std::string& message) {
    if (opts.native && opts.hasoutput) {
        message = std::string("testcard: '--native' measures a screen, and '--output' has "
                              "none: give the size with '--size WxH'") + hint;
        return false;
    }
    if (opts.native && opts.hassize) {
        message = std::string("testcard: '--native' and '--size' cannot go together") + hint;
        return false;
    }
    return true;
}

}  // namespace

bool takeoptions(int& argc, char** argv, options& opts, std::string& message) {
    // getopt_long in the order of the words ("-": each word that is not an option comes
    // back as code 1), which also keeps POSIXLY_CORRECT from ending the options at the
    // first such word; ':' first, so that a missing value is told from an unknown
    // option, and no message of getopt's own.
    std::vector<char*> words;
    opterr = 0;
    optind = 0;  // starts afresh, for a caller that parses more than one line
    for (;;) {
        const int code = ::getopt_long(argc, argv, "-:h", longoptions, nullptr);
        if (code == -1) break;
        const std::string_view value = optarg != nullptr ? optarg : "";
        switch (code) {
            case 1: words.push_back(optarg); break;
            case optoutput:
                if (value.empty()) {
                    message = std::string("testcard: option '--output' needs a file name") + hint;
                    return false;
                }
                opts.hasoutput = true;
                opts.output = value;
                break;
            case opttime:
                if (!parsetime(value, opts.time)) {
                    message = "testcard: bad time " + quoted(value) +
                              " for '--time', expected HH:MM:SS" + hint;
                    return false;
                }
                opts.hastime = true;
                break;
            case optmonitor:
                if (!parsemonitor(value, opts.monitor)) {
                    message = "testcard: bad monitor number " + quoted(value) +
                              " for '--monitor', expected 1, 2, ..." + hint;
                    return false;
                }
                break;
            case optsize:
                if (!takesize(value, opts, message)) return false;
                break;
            case optscale:
                if (!takescale(value, opts, message)) return false;
                break;
            case optnative: opts.native = true; break;
            case optwindow: opts.window = true; break;
            case opthelp: opts.help = true; break;
            case optversion: opts.version = true; break;
            case ':':
                message = "testcard: option " + quoted(nameof(optopt)) + " needs a value" + hint;
                return false;
            default:
                // '?': a long option given a value it does not take, an unknown short
                // option, or an unknown (or ambiguous) long one, which is the word before
                // optind.
                if (!nameof(optopt).empty())
                    message = "testcard: option " + quoted(nameof(optopt)) + " takes no value" + hint;
                else if (optopt != 0)
                    message = "testcard: unknown option " +
                              quoted(std::string{'-', static_cast<char>(optopt)}) + hint;
                else
                    message = "testcard: unknown option " + quoted(argv[optind - 1]) + hint;
                return false;
        }
    }
    // After "--", every word is the program's.
    for (int i = optind; i < argc; ++i) words.push_back(argv[i]);
    argc = 1 + static_cast<int>(words.size());
    for (size_t i = 0; i < words.size(); ++i) argv[i + 1] = words[i];
    argv[argc] = nullptr;
    return consistent(opts, message);
}

std::string versiontext() {
    return std::string("testcard ") + TESTCARD_VERSION +
           "\n"
           "Copyright (C) 2026 the testcard developers.\n"
           "License MIT: <https://opensource.org/license/mit>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace platform
