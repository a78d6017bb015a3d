#pragma once

#include <cstdint>
#include <iosfwd>

// The kind of link to the instrument. The settings keep it as its number, and a number
// they hold that names no kind is kept as it is.
enum class LinkType : int32_t {
    None = -1,    // none configured
    Serial = 0,   // a serial port (Modbus RTU)
    Network = 1,  // the network (Modbus TCP), shown as "WiFi"
};

// Writes "LinkType::Serial", or the number of a value without a name, so that a failed
// check names the link type.
std::ostream& operator<<(std::ostream& out, LinkType link);
