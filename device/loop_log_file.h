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

    // False when the file cannot be opened or another writer holds it; Error() tells why.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    void Write(const std::string& line);
    // The errno of the last failed Open, 0 after a successful one.
    int Error() const { return error_; }

private:
    std::FILE* file_ = nullptr;
    int error_ = 0;
};
