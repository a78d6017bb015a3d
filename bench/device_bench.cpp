// End to end: ReadDevice and measurement polling cycles through the engine, against the
// simulated instrument over loopback TCP with the default pauses. Every transaction waits
// the read pause before it reads the answer and every cycle waits the cycle pause, so the
// floor of an operation is its transaction count times the read pause (plus the cycle
// pause); what the tool adds on top is the overhead reported here, target below 2 %.
#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "device/device_timing.h"
#include "modbus/modbus_timing.h"
#include "sim/instrument_registers.h"
#include "sim/modbus_server.h"
#include "sim/sim_sensor.h"
#include "sim/tcp_endpoint.h"
#include "tools/device_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTargetPercent = 2.0;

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

struct Sample {
    double ms;
    double floorMs;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Reports the median sample; true when its overhead is within the target.
bool Report(const char* what, std::vector<Sample> samples) {
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.ms - a.floorMs < b.ms - b.floorMs; });
    const Sample& median = samples[samples.size() / 2];
    const double overhead = median.ms - median.floorMs;
    const double percent = 100 * overhead / median.floorMs;
    std::printf("%s: %zu runs, median %.1f ms, floor %.1f ms, overhead %.1f ms (%.2f %%)\n", what,
                samples.size(), median.ms, median.floorMs, overhead, percent);
    return percent < kTargetPercent;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: %s [runs]\n", argv[0]);
        return 2;
    }
    sim::InstrumentScenario scenario;
    scenario.channels = 8;
    scenario.demo = true;
    sim::InstrumentRegisters registers(sim::ExtendedFirmware(scenario), sim::SteadySimClock(), 0);
    CountingSpace counting(registers);
    sim::ModbusServer server(counting, scenario.unit);
    sim::TcpEndpoint endpoint(server, 0);
    if (!endpoint.Start()) {
        std::fprintf(stderr, "cannot start the simulated instrument\n");
        return 1;
    }
    CliOptions options;  // the default pauses
    options.tcpAddress = INADDR_LOOPBACK;
    options.tcpPort = endpoint.Port();
    DeviceSession session(options);
    const double readPauseMs = ModbusTiming{}.readPauseMs;
    const double cycleMs = Ms(DeviceTiming{}.pollWait);

    std::vector<Sample> reads;
    for (int i = 0; i < runs; ++i) {
        const int before = counting.Count();
        const auto begin = Clock::now();
        if (!session.ReadDevice()) {
            std::fprintf(stderr, "ReadDevice %d did not finish\n", i);
            return 1;
        }
        reads.push_back({Ms(Clock::now() - begin), (counting.Count() - before) * readPauseMs});
    }

    std::vector<Sample> cycles;
    auto last = Clock::now();
    int lastCount = 0;
    bool first = true;
    // The first cycle follows the identification reads; only whole cycles are timed.
    const bool polled = session.Poll(runs + 1, [&](const DeviceData&) {
        const auto now = Clock::now();
        const int count = counting.Count();
        if (!first) {
            cycles.push_back({Ms(now - last), cycleMs + (count - lastCount) * readPauseMs});
        }
        first = false;
        last = now;
        lastCount = count;
    });
    endpoint.Stop();
    if (!polled) {
        std::fprintf(stderr, "polling did not finish\n");
        return 1;
    }
    const bool readOk = Report("ReadDevice", reads);
    const bool cycleOk = Report("polling cycle", cycles);
    return readOk && cycleOk ? 0 : 3;
}
