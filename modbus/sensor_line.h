#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// A sensor's answer line as its bytes arrive from the link, in pieces of any size.

// Whether the bytes so far end the line: a CR LF after at least one byte.
bool SensorLineEnded(std::span<const uint8_t> bytes);

// The length the line begun in bytes has when whole: the bytes themselves once the line
// ended, else at least one byte more, never more than kSensorLineMax.
size_t SensorLineWholeLength(std::span<const uint8_t> bytes);

// The text of a line as received without its line end: the sensor pads with NUL bytes, so
// the text stops at the first one.
std::string SensorLineText(std::span<const uint8_t> line);
