#pragma once

#include <atomic>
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

// What has crossed a link, so that a measurement can be held against the time the bytes
// take on a wire.
struct LinkTraffic {
    std::atomic<uint64_t> requestBytes{0};  // of the requests and text lines served
    std::atomic<uint64_t> answerBytes{0};   // of the answers sent
    std::atomic<uint64_t> answers{0};       // answers given, each after a turnaround
};

}  // namespace sim
