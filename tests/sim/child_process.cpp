/*
 * Spawns a program with its standard output and error joined in one pipe, reads that pipe against
 * deadlines and collects the exit status. Fill is the one place that reads the pipe; it appends to
 * pending_, from which ReadLine cuts lines and ReadToEnd takes the rest. A positive pid_ means a
 * child not yet reaped, and it goes back to -1 after a failed start or a successful wait, so that
 * no signal reaches a process id the system has reused.
 */
#include "tests/sim/child_process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <thread>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

// Rounds up, so 0.4 ms left polls for 1 ms instead of spinning on 0. A passed deadline gives 0, a
// mere check, because poll takes a negative timeout as forever.
int MillisecondsUntil(Clock::time_point end) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}
}  // namespace

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool ChildProcess::Start(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return false;
    }
    sim::UniqueFd readEnd(pipeFds[0]);
    sim::UniqueFd writeEnd(pipeFds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, readEnd.Get());
    std::vector<char*> argv;
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // Returns the error number itself and leaves the pid unspecified on failure, hence the reset
    // below.
    const int rc = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        return false;
    }
    output_ = std::move(readEnd);
    return true;
}

// Returns false at the deadline as well as at the end of output, but only the end sets ended_, so
// a caller may try again after a timeout.
bool ChildProcess::Fill(Clock::time_point end) {
    pollfd p{output_.Get(), POLLIN, 0};
    if (ended_ || ::poll(&p, 1, MillisecondsUntil(end)) <= 0) {
        return false;
    }
    char chunk[4096];
    const ssize_t n = ::read(output_.Get(), chunk, sizeof chunk);
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    pending_.append(chunk, static_cast<size_t>(n));
    return true;
}

// Looks in pending_ before reading. From "a\nb\nc" in one chunk, two calls give "a" and "b"
// without a second read; the unfinished "c" stays for ReadToEnd.
std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        if (const auto newline = pending_.find('\n'); newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        if (!Fill(end)) {
            return std::nullopt;
        }
    }
}

std::string ChildProcess::ReadToEnd(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Fill(end)) {
    }
    return std::exchange(pending_, {});
}

bool ChildProcess::Signal(int signal) const {
    // kill() with 0 or -1 would signal a whole group of processes.
    return pid_ > 0 && ::kill(pid_, signal) == 0;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) {
        return std::nullopt;
    }
    const auto end = Clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() >= end) {
            return std::nullopt;  // the destructor kills it
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
    pid_ = -1;
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

RunResult RunToEnd(const std::vector<std::string>& args, std::chrono::milliseconds limit) {
    ChildProcess child;
    RunResult result;
    if (child.Start(args)) {
        // Output is drained before the wait, because a child that fills the pipe blocks in its
        // write and cannot exit.
        result.output = child.ReadToEnd(limit);
        result.status = child.Wait(limit);
    }
    return result;
}
