// End to end: ReadDevice and measurement polling cycles through the engine, against the
// simulated instrument over loopback TCP with the default pauses. Every transaction waits
// the read pause before it reads the answer and every cycle waits the cycle pause, so the
// floor of an operation is its transaction count times the read pause (plus the cycle
// pause); what the tool adds on top is the overhead reported here, target below 2 %.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/end_to_end.h"
#include "device/device_timing.h"
#include "modbus/modbus_timing.h"
#include "tools/device_session.h"

using bench::Clock;
using bench::Ms;
using bench::Report;
using bench::Sample;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: %s [runs]\n", argv[0]);
        return 2;
    }
    sim::InstrumentScenario scenario;
    scenario.channels = 8;
    scenario.demo = true;
    bench::CountedInstrument instrument(scenario);
    if (!instrument.Start()) {
        std::fprintf(stderr, "cannot start the simulated instrument\n");
        return 1;
    }
    DeviceSession session(instrument.Link());
    const double readPauseMs = ModbusTiming{}.readPauseMs;
    const double cycleMs = Ms(DeviceTiming{}.pollWait);

    std::vector<Sample> reads;
    for (int i = 0; i < runs; ++i) {
        const int before = instrument.Count();
        const auto begin = Clock::now();
        if (!session.ReadDevice()) {
            std::fprintf(stderr, "ReadDevice %d did not finish\n", i);
            return 1;
        }
        reads.push_back({Ms(Clock::now() - begin), (instrument.Count() - before) * readPauseMs});
    }

    std::vector<Sample> cycles;
    auto last = Clock::now();
    int lastCount = 0;
    bool first = true;
    // The first cycle follows the identification reads; only whole cycles are timed.
    const bool polled = session.Poll(runs + 1, [&](const DeviceData&) {
        const auto now = Clock::now();
        const int count = instrument.Count();
        if (!first) {
            cycles.push_back({Ms(now - last), cycleMs + (count - lastCount) * readPauseMs});
        }
        first = false;
        last = now;
        lastCount = count;
    });
    instrument.Stop();
    if (!polled) {
        std::fprintf(stderr, "polling did not finish\n");
        return 1;
    }
    const bool readOk = Report("ReadDevice", reads);
    const bool cycleOk = Report("polling cycle", cycles);
    return readOk && cycleOk ? 0 : 3;
}
