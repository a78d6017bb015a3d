#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "sim/unique_fd.h"

// A program run as a child, its standard output and error read through a pipe. Every wait
// is bounded; a child still running when this goes is killed and reaped.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // args[0] is looked up in PATH unless it holds a slash.
    bool Start(const std::vector<std::string>& args);
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit);
    // Everything up to the end of output, or up to the limit.
    std::string ReadToEnd(std::chrono::milliseconds limit);
    bool Signal(int signal) const;
    // The exit status, or nothing when the child did not end (normally) within the limit.
    std::optional<int> Wait(std::chrono::milliseconds limit);

private:
    bool Fill(std::chrono::steady_clock::time_point end);

    pid_t pid_ = -1;
    sim::UniqueFd output_;
    std::string pending_;
    bool ended_ = false;
};

struct RunResult {
    std::optional<int> status;  // nothing when it did not exit within the limit
    std::string output;
};

// Runs a program to its end, waiting at most limit for its output and again for its exit.
RunResult RunToEnd(const std::vector<std::string>& args, std::chrono::milliseconds limit);
