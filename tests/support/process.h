// Runs the built program as a child process and collects what it did.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct outcome {
    int status = -1;      // exit status, or 128 + signal when killed
    std::string out;      // standard output
    std::string err;      // standard error (the console)
};

// Runs the testcard binary with `args`, `input` on standard input (closed after it), in
// `dir` when given, with the display variables removed from the environment so that no
// screen is found unless a test asks for one.
outcome runtestcard(const std::vector<std::string>& args, const std::string& input = "",
                    const std::string& dir = "");

// In a forked child: replaces it by the testcard binary with `args`, in the environment
// it has (or `env`, when given). Never returns; 127 when the binary cannot be run.
[[noreturn]] void exectestcard(const std::vector<std::string>& args,
                               const std::vector<std::string>* env = nullptr);

// A fresh empty directory under the test temporary directory, removed by the caller.
std::string tempdir();
void removetree(const std::string& dir);

std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& data);

}  // namespace testsupport
