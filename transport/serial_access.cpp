/*
 * Finds out whether a serial device can be opened and who could open it, and builds the texts to
 * show for it: a group-joining command, the user's name and a readable adapter name.
 */
#include "transport/serial_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

SerialAccessCheck CheckSerialAccess(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return {SerialAccess::kMissing, {}};
    }
    // Only EACCES counts as a denial; other errors give the default result, kOpenable.
    if (access(path.c_str(), R_OK | W_OK) == 0 || errno != EACCES) {
        return {};
    }
    // Both group bits are needed: mode 0640 lets members read but not write, so no group is named.
    if ((status.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) {
        return {SerialAccess::kDenied, {}};
    }
    const group* owner = getgrgid(status.st_gid);
    return {SerialAccess::kDenied,
            owner != nullptr ? owner->gr_name : std::to_string(status.st_gid)};
}

std::string JoinGroupCommand(const std::string& group, const std::string& user) {
    return "sudo usermod -aG " + group + " " + user;
}

std::string CurrentUserName() {
    const passwd* user = getpwuid(geteuid());
    return user != nullptr ? user->pw_name : std::to_string(geteuid());
}

std::string AdapterNameOfStablePath(const std::string& path) {
    const std::string folder = kSerialByIdFolder;
    if (!path.starts_with(folder) || path.size() == folder.size()) {
        return {};
    }
    std::string name = path.substr(folder.size());
    // The bus in front ("usb-", "pci-") and the interface and port behind ("-if00-port0").
    if (const size_t dash = name.find('-'); dash != std::string::npos && dash < 4) {
        // Only a dash at index 3 or less ends a bus prefix, so a later dash within the name stays.
        name.erase(0, dash + 1);
    }
    if (const size_t tail = name.rfind("-if"); tail != std::string::npos) {
        name.erase(tail);
    }
    for (char& c : name) {
        if (c == '_') {
            c = ' ';
        }
    }
    return name;
}
