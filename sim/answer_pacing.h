#pragma once

#include <chrono>
#include <cstdint>

namespace sim {

// How a link hands over its answers: each after a processing delay counted from the moment
// its request has been heard whole, and on a serial line at the line's rate, one byte every
// ten bit times (8N1), as a wire does. The default hands every answer over at once.
struct AnswerPacing {
    std::chrono::microseconds turnaround{0};
    std::chrono::nanoseconds byteTime{0};  // 0: no line rate

    // A start bit, eight data bits and a stop bit.
    static constexpr int kBitsPerByte = 10;
    static std::chrono::nanoseconds ByteTimeAt(int32_t baud) {
        return std::chrono::nanoseconds(int64_t{kBitsPerByte} * 1'000'000'000 / baud);
    }
};

}  // namespace sim
