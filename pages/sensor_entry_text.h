#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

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

// The texts of a sensor data entry when the sensor answered it in the last operation,
// otherwise none.
using EntryTexts = std::vector<std::string> (*)(const SensorData& data);

template <auto Entry>
std::vector<std::string> ValidTexts(const SensorData& data) {
    const auto& entry = data.*Entry;
    if (entry.valid == 0) {
        return {};
    }
    return {entry.texts.begin(), entry.texts.end()};
}

// The text to show: the field's, or empty.
inline QString ShownText(const SensorData& data, EntryText text) {
    const std::string* shown = text(data);
    return shown != nullptr ? Utf8(*shown) : QString();
}
