#include "device/loop_log_file.h"

#include "modbus/locked_file.h"

LoopLogFile::~LoopLogFile() {
    Close();
}

bool LoopLogFile::Open(const std::string& path) {
    Close();
    file_ = OpenLockedFile(path, LockedFileStart::Append, error_);
    return file_ != nullptr;
}

void LoopLogFile::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void LoopLogFile::Write(const std::string& line) {
    if (file_ != nullptr) {
        std::fputs(line.c_str(), file_);
        std::fflush(file_);
    }
}
