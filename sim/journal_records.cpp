#include "sim/journal_records.h"

#include <array>
#include <bit>

#include "sim/byte_order.h"
#include "sim/instrument_map.h"

namespace sim {

namespace {

constexpr size_t kEventBytes = 16;
constexpr size_t kMeasurementBytes = 32;
constexpr uint32_t kEventSpacing = 300;       // seconds between events
constexpr uint32_t kMeasurementSpacing = 60;  // between measurement times
constexpr uint32_t kAverageSpacing = 900;     // between averaging times
constexpr uint32_t kRecordsPerTime = 2;       // eight channels in records of five
constexpr uint32_t kValuesPerRecord = 5;
constexpr uint32_t kChannels = 8;
constexpr uint32_t kFirstChannelShift = 24;
constexpr uint32_t kUnitPpm = 3;
constexpr uint32_t kPowerOff = 2;  // its first argument is the time the power went off
// Positions counted back from the epoch: more than any journal holds.
constexpr uint32_t kHistoryLength = 1u << 16;
constexpr uint32_t kUnitPercentLel = 4;

// {code, first argument, second argument} of the events the journal cycles through.
struct EventKind {
    uint32_t code;
    uint32_t first;
    uint32_t second;
};
const std::array<EventKind, 20> kEvents{{
    {1, 0, 0},                                          // power on
    {4, 1, 0},                                          // measurement started
    {16, 2, 1},                                         // channel 3 faulty
    {16, 2, 0},                                         // channel 3 recovered
    {32, 4, 0},                                         // channel 5 off
    {64, 0x00000001, std::bit_cast<uint32_t>(50.0f)},   // calibration channel 2, C1
    {64, 0x01000001, std::bit_cast<uint32_t>(450.0f)},  // calibration channel 2, C2
    {128, 0x01000000, std::bit_cast<uint32_t>(20.0f)},  // threshold 1 up, channel 1
    {128, 0x02000000, std::bit_cast<uint32_t>(40.0f)},  // threshold 2 up
    {128, 0x04000003, std::bit_cast<uint32_t>(5.0f)},   // threshold 1 down, channel 4
    {128, 0x00000003, std::bit_cast<uint32_t>(2.5f)},   // threshold 2 down
    {256, 1, kUnitPercentLel},                          // display units
    {512, 0, 1},                                        // auto-calibration on
    {4096, 5, 30},                                      // polling period 30 s
    {4096, 9, 0},                                       // clock set
    {8, 1, 0},                                          // averaging started
    {8, 0, 0},                                          // averaging finished
    {8192, 1, 0},                                       // low battery
    {16384, 6, 0},                                      // economy polling, channel 7
    {kPowerOff, 0, 0},                                  // power off, at the time it happened
}};

std::vector<uint8_t> EventRecord(uint32_t position) {
    const EventKind& kind = kEvents[position % kEvents.size()];
    std::vector<uint8_t> bytes(kEventBytes);
    const uint32_t time = kJournalEpoch - kEventSpacing * kHistoryLength + kEventSpacing * position;
    StoreLe32(bytes, 0, time);
    StoreLe32(bytes, 4, kind.code);
    StoreLe32(bytes, 8, kind.code == kPowerOff ? time - kEventSpacing / 2 : kind.first);
    StoreLe32(bytes, 12, kind.second);
    return bytes;
}

// Records at even positions cover channels 1-5, odd ones 6-8; some values cross thresholds.
std::vector<uint8_t> MeasurementRecord(uint32_t position, uint32_t spacing) {
    const uint32_t time = position / kRecordsPerTime;
    const uint32_t firstChannel = position % kRecordsPerTime * kValuesPerRecord;
    std::vector<uint8_t> bytes(kMeasurementBytes);
    StoreLe32(bytes, 0, kJournalEpoch - spacing * kHistoryLength + spacing * time);
    uint32_t units = 0;
    uint32_t flags = 0;
    for (uint32_t k = 0; k < kValuesPerRecord; ++k) {
        const uint32_t channel = firstChannel + k;
        const float value = static_cast<float>(channel + 1) * 2.5f + static_cast<float>(time % 7);
        StoreLe32(bytes, 4 + 4 * k,
                  channel < kChannels ? std::bit_cast<uint32_t>(value) : kAbsentBits);
        units |= (channel % 2 ? kUnitPercentLel : kUnitPpm) << (4 * k);
        const bool exceeds = channel == 1 && time % 5 == 0;
        flags |= (exceeds ? 1u : 0u) << (4 * k);
    }
    StoreLe32(bytes, 24, units | firstChannel << kFirstChannelShift);
    StoreLe32(bytes, 28, flags);
    return bytes;
}

}  // namespace

std::vector<uint8_t> JournalRecord(Journal journal, uint32_t position) {
    switch (journal) {
        case Journal::Events:
            return EventRecord(position);
        case Journal::Measurements:
            return MeasurementRecord(position, kMeasurementSpacing);
        case Journal::Averages:
            return MeasurementRecord(position, kAverageSpacing);
    }
    return {};
}

std::array<uint32_t, 3> RingDescriptor(uint32_t capacity, uint64_t fill) {
    const auto next = static_cast<uint32_t>(fill % capacity);
    if (fill < capacity) {
        return {0, next, capacity};
    }
    return {static_cast<uint32_t>((uint64_t{next} + 1) % capacity), next, capacity};
}

std::optional<JournalWindow> JournalWindowAt(uint16_t address) {
    static const JournalWindow kWindows[] = {
        {Journal::Events, reg::kEventRecords, 0x3000, 8},
        {Journal::Measurements, reg::kMeasurementRecords, 0x4000, 16},
        {Journal::Averages, reg::kAverageRecords, 0x4000, 16},
    };
    for (const JournalWindow& window : kWindows) {
        if (address >= window.base && uint32_t{address} - window.base < window.pageRecords) {
            return window;
        }
    }
    return std::nullopt;
}

}  // namespace sim
