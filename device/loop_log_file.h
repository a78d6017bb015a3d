#pragma once

#include <cstdio>
#include <string>

// The calibration loop file: opened for appending (created when missing, never truncated)
// and locked against other writers while open.
class LoopLogFile {
public:
    LoopLogFile() = default;
    ~LoopLogFile();
    LoopLogFile(const LoopLogFile&) = delete;
    LoopLogFile& operator=(const LoopLogFile&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    void Write(const std::string& line);

private:
    std::FILE* file_ = nullptr;
};
