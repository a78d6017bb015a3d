/*
 * Translates between port numbers and device paths in both directions, holding no state beyond the
 * settings store it is handed. A non-empty override stored for a number wins over the built-in
 * device of that number. The search for a number only reads, so a path that has no number yet
 * resolves only after the assignment has stored it.
 */
#include "config/serial_ports.h"

#include <algorithm>

namespace {

constexpr char kPortsSection[] = "Ports";
constexpr char kBuiltInPrefix[] = "/dev/ttyS";

std::string PortKey(int port) {
    return "COM" + std::to_string(port);
}

std::string BuiltInDevice(int port) {
    return kBuiltInPrefix + std::to_string(port - 1);
}

std::string Override(const ISettingsStore& store, int port) {
    return store.ReadString(kPortsSection, PortKey(port), "");
}

// K + 1 for /dev/ttyS<K>, else 0.
int BuiltInNumber(const std::string& path) {
    const std::string_view prefix = kBuiltInPrefix;
    // One to three digits must follow the prefix, which also keeps the sum far from overflow:
    // /dev/ttyS4 gives 5, a bare /dev/ttyS gives 0.
    if (!path.starts_with(prefix) || path.size() == prefix.size() ||
        path.size() > prefix.size() + 3) {
        return 0;
    }
    int number = 0;
    for (size_t at = prefix.size(); at < path.size(); ++at) {
        if (path[at] < '0' || path[at] > '9') {
            return 0;
        }
        number = number * 10 + (path[at] - '0');
    }
    return number + 1;
}

}  // namespace

SerialPortResolver MakeSerialPortResolver(const ISettingsStore& store) {
    return [&store](int port) -> std::string {
        if (port < 1) {
            return {};
        }
        std::string path = Override(store, port);
        return path.empty() ? BuiltInDevice(port) : path;
    };
}

int PortNumberFor(const ISettingsStore& store, const std::string& path,
                  const std::vector<std::string>& present) {
    for (int port = 1; port <= kLastMappedPort; ++port) {
        if (Override(store, port) == path) {
            return port;
        }
    }
    const int builtIn = BuiltInNumber(path);
    // When the number's override names another device, the path is treated like any foreign one
    // and goes on to the search below.
    if (builtIn > 0 && builtIn <= kLastMappedPort && Override(store, builtIn).empty()) {
        return builtIn;
    }
    for (int port = 1; port <= kLastMappedPort; ++port) {
        if (Override(store, port).empty() &&
            std::ranges::find(present, BuiltInDevice(port)) == present.end()) {
            return port;
        }
    }
    return 0;
}

void AssignPort(ISettingsStore& store, int port, const std::string& path) {
    // The store cannot delete a key; an empty override means the built-in device.
    const std::string wanted = path == BuiltInDevice(port) ? std::string() : path;
    // A missing key already reads as empty, so choosing the built-in device of an untouched port
    // writes nothing.
    if (Override(store, port) != wanted) {
        store.WriteString(kPortsSection, PortKey(port), wanted);
    }
}
