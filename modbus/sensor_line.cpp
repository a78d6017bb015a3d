/*
 * Judges from the bytes received so far whether a line is complete, and extracts its text.
 */
#include "modbus/sensor_line.h"

#include <algorithm>

#include "modbus/sensor_vocabulary.h"

bool SensorLineEnded(std::span<const uint8_t> bytes) {
    const size_t n = bytes.size();
    // The size test comes first: it rejects a bare line end and keeps n - 2 from wrapping.
    return n > kSensorLineEnd.size() && bytes[n - 2] == kSensorLineEnd[0] &&
           bytes[n - 1] == kSensorLineEnd[1];
}

size_t SensorLineWholeLength(std::span<const uint8_t> bytes) {
    return SensorLineEnded(bytes) ? bytes.size() : std::min(bytes.size() + 1, kSensorLineMax);
}

std::string SensorLineText(std::span<const uint8_t> line) {
    const auto* chars = reinterpret_cast<const char*>(line.data());
    return std::string(chars, std::find(chars, chars + line.size(), '\0'));
}
