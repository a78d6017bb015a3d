#include "domain/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "resources/string_table.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryMark = ".tarvik-";
constexpr std::string_view kTemporaryTail = "XXXXXX";
constexpr int kMaxLinkHops = 40;

WholeFileResult Ending(WholeFileResult result, WholeFileOutcome outcome, int error = 0) {
    result.outcome = outcome;
    result.error = error;
    return result;
}

// The file a path names: a symbolic link is followed to its target (which may not exist
// yet), so that the link stays as it is.
fs::path LinkTarget(fs::path path, int& error) {
    std::error_code ec;
    for (int hops = 0; fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        const fs::path target = fs::read_symlink(path, ec);
        if (ec || hops == kMaxLinkHops) {
            error = ec ? ec.value() : ELOOP;
            return path;
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    error = 0;
    return path;
}

// Read-only to this user: no write permission for the user, or (for one who may write
// anything) the owner's write bit cleared.
bool IsReadOnly(const fs::path& file, const struct stat& status) {
    return (status.st_mode & S_IWUSR) == 0 ||
           ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0;
}

std::string TemporaryPrefix(const fs::path& file) {
    std::string prefix(1, '.');
    prefix.append(file.filename().string());
    prefix.append(kTemporaryMark);
    return prefix;
}

// A temporary file of an earlier write of this file that nobody writes any more (a write
// holds its lock until the rename): it is ours when it carries our pattern, is a regular
// file and belongs to this user.
bool IsStaleTemporary(const fs::path& candidate) {
    const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    const bool stale = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                       status.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return stale;
}

void RemoveStaleTemporaries(const fs::path& file) {
    const std::string prefix = TemporaryPrefix(file);
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + kTemporaryTail.size() && name.starts_with(prefix) &&
            IsStaleTemporary(entry.path())) {
            ::unlink(entry.path().c_str());
        }
    }
}

// The rename itself reaches the disk only with the folder's entry; a folder that cannot be
// synced (some network file systems) still has the complete file under its name.
void SyncFolder(const fs::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// An existing file keeps its permissions; a new one gets those of any other file the user
// creates.
mode_t ModeFor(const struct stat* existing) {
    if (existing != nullptr) {
        return existing->st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Room for every byte is taken before the first one is written, so that a full disk fails
// with the old content still there. File systems that cannot reserve room are written
// directly.
int Reserve(int fd, size_t size) {
    if (size == 0) {
        return 0;
    }
    const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    return error == EOPNOTSUPP || error == EINVAL ? 0 : error;
}

WholeFileResult RewriteInPlace(const WholeFileResult& result, std::string_view bytes) {
    const int fd = ::open(result.file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return Ending(result, WholeFileOutcome::Failed, errno);
    }
    int error = Reserve(fd, bytes.size());
    if (error == 0 &&
        (!WriteAllBytes(fd, bytes) || ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
         ::fsync(fd) != 0)) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error == 0 ? Ending(result, WholeFileOutcome::WrittenInPlace)
                      : Ending(result, WholeFileOutcome::Failed, error);
}

WholeFileResult WriteBeside(const WholeFileResult& result, const struct stat* existing,
                            std::string_view bytes) {
    std::string temporary =
        (result.file.parent_path() / (TemporaryPrefix(result.file) + std::string(kTemporaryTail)))
            .string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        const int error = errno;
        const bool folderClosed = error == EACCES || error == EPERM;
        return existing != nullptr && folderClosed
                   ? RewriteInPlace(result, bytes)
                   : Ending(result, WholeFileOutcome::Failed, error);
    }
    int error = 0;
    if (::flock(fd, LOCK_EX) != 0 || ::fchmod(fd, ModeFor(existing)) != 0 ||
        !WriteAllBytes(fd, bytes) || ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), result.file.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return Ending(result, WholeFileOutcome::Failed, error);
    }
    SyncFolder(result.file.parent_path());
    return Ending(result, WholeFileOutcome::Written);
}

}  // namespace

bool WriteAllBytes(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

WholeFileResult WriteWholeFile(const fs::path& path, std::string_view bytes,
                               WholeFileOptions options) {
    WholeFileResult result{
        .outcome = WholeFileOutcome::Failed, .error = 0, .path = path, .file = {}};
    int error = 0;
    result.file = LinkTarget(path, error);
    if (error != 0) {
        return Ending(result, WholeFileOutcome::Failed, error);
    }
    struct stat status {};
    const bool exists = ::stat(result.file.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        return Ending(result, WholeFileOutcome::Failed, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    }
    if (exists && IsReadOnly(result.file, status) && !options.replaceReadOnly) {
        return Ending(result, WholeFileOutcome::ReadOnly);
    }
    RemoveStaleTemporaries(result.file);
    return WriteBeside(result, exists ? &status : nullptr, bytes);
}

std::string WholeFileResult::Reason() const {
    switch (outcome) {
        case WholeFileOutcome::ReadOnly:
            return "read-only file";
        case WholeFileOutcome::Failed:
            return std::generic_category().message(error);
        default:
            return {};
    }
}

std::string WholeFileMessage(const WholeFileResult& result) {
    const std::string name = result.path.string();
    switch (result.outcome) {
        case WholeFileOutcome::Written:
            return {};
        case WholeFileOutcome::WrittenInPlace:
            return std::string(StringText(StringId::kFileWrittenInPlace)) + "\n" + name;
        default:
            return std::string(StringText(StringId::kFileSaveFailed)) + "\n" + name + "\n" +
                   result.Reason();
    }
}

std::string ReadOnlyQuestion(const WholeFileResult& result) {
    return std::string(StringText(StringId::kFileReadOnlyQuestion)) + "\n" + result.path.string();
}
