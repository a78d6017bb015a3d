#pragma once

#include <string>

// Whether this user may open a serial device, and when not, the group that may: on Debian
// the serial devices belong to the group "dialout".
enum class SerialAccess { kOpenable, kMissing, kDenied };

struct SerialAccessCheck {
    SerialAccess access = SerialAccess::kOpenable;
    // For kDenied: the device's group when its members may read and write it, else empty
    // (only the owner may open it).
    std::string group;

    bool operator==(const SerialAccessCheck&) const = default;
};

SerialAccessCheck CheckSerialAccess(const std::string& path);

// The command that adds user to group (effective at the user's next login).
std::string JoinGroupCommand(const std::string& group, const std::string& user);

// The name of the user running the program.
std::string CurrentUserName();

// The folder of the stable serial device names the system makes from each adapter's maker,
// product and serial number; such a name survives replugging into another socket.
inline constexpr char kSerialByIdFolder[] = "/dev/serial/by-id/";

// The adapter a stable name stands for, readable: "usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0"
// gives "FTDI FT232R USB UART A10K1234". Empty for a path outside that folder.
std::string AdapterNameOfStablePath(const std::string& path);
