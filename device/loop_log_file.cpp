#include "device/loop_log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

LoopLogFile::~LoopLogFile() {
    Close();
}

bool LoopLogFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return Fail(fd);
    }
    file_ = ::fdopen(fd, "a");
    if (file_ == nullptr) {
        return Fail(fd);
    }
    error_ = 0;
    return true;
}

bool LoopLogFile::Fail(int fd) {
    error_ = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    return false;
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
