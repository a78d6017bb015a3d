#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "domain/quantity.h"
#include "modbus/register_map.h"
#include "resources/string_ids.h"

// A word of the device parameter block: the key scripts use for it, the name the device
// page shows it under (none for the channel count, which the page does not show) and what
// its value may be (a date word has none: its value is a date).
struct DeviceWordName {
    DeviceWord word;
    std::string_view key;
    std::optional<StringId> name;
    bool date;  // seconds, shown as a date
    std::optional<QuantityId> quantity;
};

std::span<const DeviceWordName> DeviceWordNames();
const DeviceWordName* FindDeviceWord(std::string_view key);

// The bits of the alert word, each a row of the device page.
struct AlertBitName {
    uint32_t mask;
    StringId name;
};
std::span<const AlertBitName> AlertBitNames();
