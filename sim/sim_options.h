#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/answer_pacing.h"
#include "sim/fault_plan.h"
#include "sim/journal_records.h"

namespace sim {

// Registers defined at start: count registers from start, all holding value, or without a
// value each holding its own address.
struct RegisterFill {
    uint16_t start = 0;
    uint32_t count = 0;
    std::optional<uint16_t> value;
};

// A journal ring of capacity records after fill records were written into it.
struct JournalFill {
    uint32_t capacity = 0;
    uint64_t fill = 0;
};

struct SimOptions {
    std::optional<uint16_t> tcpPort;
    bool rtu = false;
    uint8_t unit = 1;
    // A plain register memory holding the fills instead of the instrument's register map.
    bool plain = false;
    std::vector<RegisterFill> fills;
    // The instrument: the demo channels (one over its thresholds, one faulty, one switched
    // off) or all channels healthy, firmware below or above the journal paging version.
    bool demo = true;
    bool extendedFirmware = true;
    std::optional<size_t> channels;         // the sensor count when not given, else eight
    std::optional<std::string> deviceCode;  // the tool's built-in code when not given
    std::vector<Fault> faults;
    // Events, measurements, averages: the scenario's rings where not given.
    std::array<std::optional<JournalFill>, kJournalCount> journals;
    std::chrono::milliseconds quietGap{20};
    // The serial line's rate, at which the answers go out with lineRate; the processing
    // delay before each answer (with lineRate 5 ms unless given, else none unless given).
    bool lineRate = false;
    int32_t baud = 9600;
    std::optional<std::chrono::milliseconds> turnaround;
    std::vector<std::string> sensors;  // the sensor type of each channel, channel 1 first
    // The access codes the sensors accept; the tool's built-in codes when not given.
    std::optional<std::string> manufacturerCode;
    std::optional<std::string> calibrationCode;
    // The time constant in seconds of a gas that settles instead of swinging.
    std::optional<double> settlingGasSeconds;
    bool help = false;
};

struct SimOptionsResult {
    SimOptions options;
    std::string error;  // empty when the command line was understood
};

SimOptionsResult ParseSimOptions(const std::vector<std::string>& args);
// How the serial link (serial true) or the TCP link hands over its answers.
AnswerPacing AnswerPacingOf(const SimOptions& options, bool serial);
std::string SimUsage();

}  // namespace sim
