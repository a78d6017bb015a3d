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
    // At a line rate: silence a request needs beyond the frame gap to be heard, as behind an
    // RS-485 transceiver that gives the line back slowly.
    std::chrono::microseconds lineRelease{0};

    // A start bit, eight data bits and a stop bit.
    static constexpr int kBitsPerByte = 10;
    static std::chrono::nanoseconds ByteTimeAt(int32_t baud) {
        return std::chrono::nanoseconds(int64_t{kBitsPerByte} * 1'000'000'000 / baud);
    }
    // The silence that must come before a request on a line at this rate: 3.5 characters,
    // 1.75 ms above 19 200 bit/s, and the line release. None without a line rate.
    std::chrono::nanoseconds FrameGap() const {
        constexpr std::chrono::nanoseconds kFixedGap{1'750'000};
        if (byteTime.count() == 0) {
            return std::chrono::nanoseconds{0};
        }
        return (byteTime < ByteTimeAt(19200) ? kFixedGap : byteTime * 7 / 2) + lineRelease;
    }
};

// What has crossed a link, so that a measurement can be held against the time the bytes
// take on a wire.
struct LinkTraffic {
    std::atomic<uint64_t> requestBytes{0};  // of the requests and text lines served
    std::atomic<uint64_t> answerBytes{0};   // of the answers sent
    std::atomic<uint64_t> answers{0};       // answers given, each after a turnaround
    // Requests and text lines left unanswered because they began before the line had been
    // silent for the frame gap, or while an answer was still due or on its way.
    std::atomic<uint64_t> refused{0};
};

}  // namespace sim
