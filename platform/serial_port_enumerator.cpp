/*
 * Lists the serial ports Qt reports and joins each to its by-id name through the resolved device
 * path. The names are read again on each call, so nothing is cached between calls.
 */
#include "platform/serial_port_enumerator.h"

#include <QSerialPortInfo>
#include <filesystem>
#include <map>

namespace {

// The stable name of each device the by-id folder links to.
std::map<std::string, std::string> StableNames() {
    std::map<std::string, std::string> names;
    std::error_code error;
    // Given an error code, a folder that cannot be opened yields an empty range instead of an
    // exception; the ports are then listed without stable names.
    for (const auto& entry : std::filesystem::directory_iterator(kSerialByIdFolder, error)) {
        // Following the link gives a path such as /dev/ttyUSB0, the form in which Ports looks
        // names up.
        const auto device = std::filesystem::canonical(entry.path(), error);
        if (!error) {
            names[device.string()] = entry.path().string();
        }
    }
    return names;
}

}  // namespace

std::vector<SerialAdapter> QtSerialPortEnumerator::Ports() const {
    const std::map<std::string, std::string> stable = StableNames();
    std::vector<SerialAdapter> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialAdapter port;
        port.device = info.systemLocation().toStdString();
        if (const auto name = stable.find(port.device); name != stable.end()) {
            port.stablePath = name->second;
        }
        port.manufacturer = info.manufacturer().toStdString();
        port.product = info.description().toStdString();
        port.serialNumber = info.serialNumber().toStdString();
        port.access = CheckSerialAccess(port.device);
        ports.push_back(std::move(port));
    }
    return ports;
}
