// End to end: a full measurement journal (16000-record ring) and a full event journal
// (576-record ring) read through the engine from the simulated instrument over loopback TCP
// with the default pauses. Every transaction (descriptor reads, page selection, one chunk of
// records per answer) waits the read pause before it reads the answer, so the floor of a read
// is its transaction count times that pause; the target is to stay within 2 % of it. Then
// the cost of a snapshot of each full ring, as a journal view takes it under the data lock.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/end_to_end.h"
#include "modbus/modbus_timing.h"
#include "sim/journal_records.h"
#include "tools/device_session.h"

namespace {

using bench::Clock;
using bench::Ms;
using bench::Sample;

constexpr uint32_t kEventCapacity = 576;
constexpr uint32_t kMeasurementCapacity = 16000;
constexpr int kSnapshotCopies = 20;

struct JournalRead {
    const char* name;
    bool (Engine::*start)();
    JournalRing EngineData::*ring;
    int runs;
};

// Reads one journal whole; false unless every record arrived.
bool TimeRead(DeviceSession& session, const bench::CountedInstrument& instrument,
              const JournalRead& read, std::vector<Sample>& samples) {
    Engine& engine = session.Device();
    const int before = instrument.Count();
    const auto begin = Clock::now();
    const bool finished = session.Run([&] { return (engine.*read.start)(); });
    const double ms = Ms(Clock::now() - begin);
    auto engineData = engine.Data();
    const JournalReadState state = ((*engineData).*read.ring).state;
    if (!finished || state.status != kJournalRead || state.progress != state.total) {
        std::fprintf(stderr, "%s: read ended with status %d after %u of %u records\n", read.name,
                     state.status, state.progress, state.total);
        return false;
    }
    const int transactions = instrument.Count() - before;
    if (samples.empty()) {
        std::printf("%s: %u records in %d transactions\n", read.name, state.total, transactions);
    }
    samples.push_back({ms, transactions * double{ModbusTiming{}.readPauseMs}});
    return true;
}

// The median time of a snapshot copy of each ring as it was read.
void TimeSnapshots(Engine& engine) {
    const auto median = [](auto copy) {
        std::vector<double> times;
        size_t records = 0;
        for (int i = 0; i < kSnapshotCopies; ++i) {
            const auto begin = Clock::now();
            records = copy();
            times.push_back(Ms(Clock::now() - begin));
        }
        std::sort(times.begin(), times.end());
        return std::pair{times[times.size() / 2], records};
    };
    const auto events = median([&] {
        SensorJournalContent content;
        engine.CopyEventJournal(content);
        return content.records.size();
    });
    const auto measurements = median([&] {
        SensorMeJournalContent content;
        engine.CopyMeasurementJournal(content, false);
        return content.records.size();
    });
    const auto exceedances = median([&] {
        SensorMeJournalContent content;
        engine.CopyMeasurementJournal(content, true);
        return content.records.size();
    });
    std::printf("snapshot of the event ring: %zu records in %.3f ms\n", events.second,
                events.first);
    std::printf("snapshot of the measurement ring: %zu records in %.3f ms\n", measurements.second,
                measurements.first);
    std::printf("snapshot of its exceedances: %zu records in %.3f ms\n", exceedances.second,
                exceedances.first);
}

}  // namespace

int main(int argc, char** argv) {
    // A full measurement journal takes minutes: by default it is read once, the event
    // journal ten times.
    const int eventRuns = argc > 1 ? std::atoi(argv[1]) : 10;
    const int measurementRuns = argc > 2 ? std::atoi(argv[2]) : 1;
    if (eventRuns <= 0 || measurementRuns <= 0) {
        std::fprintf(stderr, "usage: %s [event-runs [measurement-runs]]\n", argv[0]);
        return 2;
    }
    sim::InstrumentScenario scenario;
    scenario.channels = 8;
    const std::array<uint32_t, 3> rings[] = {
        sim::RingDescriptor(kEventCapacity, kEventCapacity),
        sim::RingDescriptor(kMeasurementCapacity, kMeasurementCapacity),
        {0, 0, 64}};
    for (size_t journal = 0; journal < std::size(rings); ++journal) {
        std::copy(rings[journal].begin(), rings[journal].end(),
                  scenario.journals.begin() + static_cast<std::ptrdiff_t>(3 * journal));
    }
    bench::CountedInstrument instrument(scenario);
    if (!instrument.Start()) {
        std::fprintf(stderr, "cannot start the simulated instrument\n");
        return 1;
    }
    DeviceSession session(instrument.Link());
    const JournalRead reads[] = {
        {"event journal", &Engine::ReadEventJournal, &EngineData::eventRing, eventRuns},
        {"measurement journal", &Engine::ReadMeasurementJournal, &EngineData::measurementRing,
         measurementRuns},
    };
    bool withinTarget = true;
    for (const JournalRead& read : reads) {
        std::vector<Sample> samples;
        for (int i = 0; i < read.runs; ++i) {
            if (!TimeRead(session, instrument, read, samples)) {
                return 1;
            }
        }
        withinTarget = bench::Report(read.name, samples) && withinTarget;
    }
    TimeSnapshots(session.Device());
    instrument.Stop();
    return withinTarget ? 0 : 3;
}
