#include "config/serial_ports.h"

SerialPortResolver MakeSerialPortResolver(const ISettingsStore& store) {
    return [&store](int port) -> std::string {
        if (port < 1) {
            return {};
        }
        std::string path = store.ReadString("Ports", "COM" + std::to_string(port), "");
        return path.empty() ? "/dev/ttyS" + std::to_string(port - 1) : path;
    };
}
