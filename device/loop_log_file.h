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
    // Appends the line whole; a line the system does not take is cut off again (the file
    // ends with the last whole line), the file is closed and false returned, Error() telling
    // why.
    bool Write(const std::string& line);
    // The errno of the last failed Open or Write, 0 after a successful Open.
    int Error() const { return error_; }

private:
    std::FILE* file_ = nullptr;
    int error_ = 0;
};
