#pragma once

#include <string>
#include <vector>

#include "transport/serial_access.h"

// A serial port the system has, as the system describes it.
struct SerialAdapter {
    std::string device;      // /dev/ttyUSB0
    std::string stablePath;  // its name under /dev/serial/by-id, empty when it has none
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    SerialAccessCheck access;

    bool operator==(const SerialAdapter&) const = default;
};

// The serial ports present now: built-in ports and USB and ACM adapters.
class SerialPortEnumerator {
public:
    virtual ~SerialPortEnumerator() = default;
    virtual std::vector<SerialAdapter> Ports() const = 0;
};

// The system's ports through Qt Serial Port, each with its stable name and whether this user
// may open it.
class QtSerialPortEnumerator : public SerialPortEnumerator {
public:
    std::vector<SerialAdapter> Ports() const override;
};
