/*
 * Opens a file for writing under an exclusive flock, which the returned stream holds until it is
 * closed.
 */
#include "modbus/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::FILE* Fail(int fd, int& error) {
    // Saved before close, which may change errno.
    error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    return nullptr;
}

}  // namespace

std::FILE* OpenLockedFile(const std::string& path, LockedFileStart start, int& error) {
    const bool append = start == LockedFileStart::Append;
    // O_TRUNC would empty the file before the lock is held, so ftruncate does it afterwards.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : 0);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return Fail(fd, error);
    }
    if (!append && ::ftruncate(fd, 0) != 0) {
        return Fail(fd, error);
    }
    std::FILE* file = ::fdopen(fd, append ? "a" : "w");
    if (file == nullptr) {
        return Fail(fd, error);
    }
    error = 0;
    return file;
}
