#include "device/loop_log_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "domain/whole_file.h"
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

// The line goes to the system directly, never through the stream's buffer: a refusal is seen
// at once, and nothing is left over for the close to write later.
bool LoopLogFile::Write(const std::string& line) {
    if (file_ == nullptr) {
        return false;
    }
    const int fd = ::fileno(file_);
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (WriteAllBytes(fd, line)) {
        return true;
    }
    error_ = errno;
    if (regular) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, status.st_size);
    }
    Close();
    return false;
}
