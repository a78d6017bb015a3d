#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/settings.h"
#include "domain/link_type.h"

// The six connection settings as one value, so that the main window and the connection
// dialog judge and compare them alike.
struct ConnectionValues {
    LinkType linkType = LinkType::None;  // a number that names no link type passes as usable
    int comPort = 0;
    int baudRate = 9600;
    uint32_t ipAddress = 0;  // first octet in the most significant byte
    int tcpPort = 0;
    int unitId = 1;
    bool fastPacing = false;  // "Быстрый обмен" for this link type

    bool operator==(const ConnectionValues&) const = default;
};

// Copies the six connection fields between the holders that name them alike (these values,
// `Settings`, the engine).
template <typename From, typename To>
void CopyConnectionFields(const From& from, To& to) {
    to.linkType = from.linkType;
    to.comPort = from.comPort;
    to.baudRate = from.baudRate;
    to.ipAddress = from.ipAddress;
    to.tcpPort = from.tcpPort;
    to.unitId = from.unitId;
}

ConnectionValues ConnectionValuesOf(const Settings& settings);
void StoreConnectionValues(const ConnectionValues& values, Settings& settings);

// Whether the tool may try to reach the instrument with these values.
bool IsConnectionUsable(const ConnectionValues& values);

// The rates the connection dialog offers, in list order.
inline constexpr std::array<int, 4> kBaudRates{9600, 19200, 38400, 115200};

// What the connection dialog's controls hold.
struct ConnectionForm {
    LinkType choice = LinkType::None;  // the radio button selected, None for none
    std::string comText;
    int baudIndex = 0;       // -1 no selection
    uint32_t ipAddress = 0;  // 0 is an empty address control
    std::string portText;
    std::string unitText;
    bool fastPacing = false;

    bool operator==(const ConnectionForm&) const = default;
};

ConnectionForm FormFromValues(const ConnectionValues& values);
ConnectionValues ValuesFromForm(const ConnectionForm& form);

// What OK does with the entered values, given those in force.
enum class ConnectionOk {
    kStayOpen,   // not usable: nothing happens, no message
    kUnchanged,  // closes with the cancel result
    kStore,      // stores the values and closes with OK
};
ConnectionOk JudgeConnectionOk(const ConnectionValues& entered, const ConnectionValues& current);
