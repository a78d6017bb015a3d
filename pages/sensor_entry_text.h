#pragma once

#include <QString>
#include <cstddef>
#include <string>

#include "device/sensor_data.h"
#include "platform/utf8_text.h"

// Where a panel finds what it shows of the sensor: one field of one entry of the sensor
// data, and nothing while that entry is not valid.
using EntryText = const std::string* (*)(const SensorData&);

template <auto Entry, size_t Field = 0>
const std::string* ValidText(const SensorData& data) {
    const auto& entry = data.*Entry;
    return entry.valid != 0 ? &entry.texts[Field] : nullptr;
}

// The text to show: the field's, or empty.
inline QString ShownText(const SensorData& data, EntryText text) {
    const std::string* shown = text(data);
    return shown != nullptr ? Utf8(*shown) : QString();
}
