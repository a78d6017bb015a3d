#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// A small file system of its own for a test that fills a disk: a tmpfs of the given size
// mounted on a fresh folder, in a mount namespace of the calling thread's own so that
// nothing else on the machine sees it. Descriptors opened on it stay usable from any
// thread. Where the system does not let the test mount one, Why() says so.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, size_t bytes) : folder_(folder) {
        std::filesystem::create_directory(folder);
        const std::string options = "size=" + std::to_string(bytes);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tarvik-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.c_str()) != 0) {
            why_ = std::string("no small file system can be mounted here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

    // Fills the disk with a file of its own until at most left bytes are free.
    void FillLeaving(size_t left) const {
        struct statvfs disk {};
        ::statvfs(folder_.c_str(), &disk);
        const size_t free = static_cast<size_t>(disk.f_bavail) * disk.f_frsize;
        if (free > left) {
            std::ofstream(folder_ / "filler", std::ios::binary) << std::string(free - left, 'f');
        }
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};
