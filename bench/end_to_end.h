#pragma once

// What the end-to-end benchmarks share: the simulated instrument on a loopback port,
// counting the transactions it serves, and the report of a time against the floor its pauses
// set.
#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <span>
#include <vector>

#include "sim/instrument_registers.h"
#include "sim/modbus_server.h"
#include "sim/register_space.h"
#include "sim/sim_sensor.h"
#include "sim/tcp_endpoint.h"
#include "tools/cli_options.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline constexpr double kTargetPercent = 2.0;

// Counts the register requests the instrument serves.
class CountingSpace : public sim::RegisterSpace {
public:
    explicit CountingSpace(sim::RegisterSpace& inner) : inner_(inner) {}
    uint8_t Read(uint16_t start, std::span<uint16_t> values) override {
        ++count_;
        return inner_.Read(start, values);
    }
    uint8_t Write(uint16_t start, std::span<const uint16_t> values) override {
        ++count_;
        return inner_.Write(start, values);
    }
    int Count() const { return count_; }

private:
    sim::RegisterSpace& inner_;
    std::atomic<int> count_{0};
};

// The instrument of a scenario, with the later firmware, served over loopback TCP.
class CountedInstrument {
public:
    explicit CountedInstrument(const sim::InstrumentScenario& scenario)
        : registers_(sim::ExtendedFirmware(scenario), sim::SteadySimClock(), 0),
          counting_(registers_),
          server_(counting_, scenario.unit),
          endpoint_(server_, 0) {}

    bool Start() { return endpoint_.Start(); }
    void Stop() { endpoint_.Stop(); }
    // A command line that reaches this instrument with the default pauses.
    CliOptions Link() {
        CliOptions options;
        options.tcpAddress = INADDR_LOOPBACK;
        options.tcpPort = endpoint_.Port();
        return options;
    }
    // Transactions served so far.
    int Count() const { return counting_.Count(); }

private:
    sim::InstrumentRegisters registers_;
    CountingSpace counting_;
    sim::ModbusServer server_;
    sim::TcpEndpoint endpoint_;
};

struct Sample {
    double ms;
    double floorMs;
};

inline double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Reports the median sample; true when its overhead is within the target.
inline bool Report(const char* what, std::vector<Sample> samples) {
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.ms - a.floorMs < b.ms - b.floorMs; });
    const Sample& median = samples[samples.size() / 2];
    const double overhead = median.ms - median.floorMs;
    const double percent = 100 * overhead / median.floorMs;
    std::printf("%s: %zu runs, median %.1f ms, floor %.1f ms, overhead %.1f ms (%.2f %%)\n", what,
                samples.size(), median.ms, median.floorMs, overhead, percent);
    return percent < kTargetPercent;
}

}  // namespace bench
