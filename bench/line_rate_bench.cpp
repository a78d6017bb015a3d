// End to end over a wire-true serial line: the simulated instrument on a pseudo-terminal
// paces its answers at the line's rate (ten bit times a byte) after a 2 ms turnaround and
// takes each request as heard once its bytes would have crossed the line. ReadDevice and a
// full measurement journal are read through the engine in the pacing asked for, and each
// wall time is held against the wire limit: the bytes of every request and answer at the
// line's rate plus one turnaround per answer, as the simulator counted them. The goal for
// fast pacing is at most 1.2 times the wire limit.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/end_to_end.h"
#include "sim/rtu_endpoint.h"
#include "sim/sim_options.h"
#include "sim/simulated_instrument.h"
#include "tools/device_session.h"

namespace {

using bench::Clock;
using bench::Ms;

constexpr std::chrono::milliseconds kTurnaround{2};
constexpr uint32_t kMeasurementCapacity = 16000;
constexpr double kGoal = 1.2;

struct Traffic {
    uint64_t bytes = 0;
    uint64_t answers = 0;
};

Traffic Now(const sim::RtuEndpoint& endpoint) {
    const sim::LinkTraffic& t = endpoint.Traffic();
    return {t.requestBytes + t.answerBytes, t.answers};
}

// The time the traffic between two counts takes on the wire.
double WireMs(const Traffic& from, const Traffic& to, int32_t baud) {
    const double byteMs = 10.0 * 1000.0 / baud;
    return static_cast<double>(to.bytes - from.bytes) * byteMs +
           static_cast<double>(to.answers - from.answers) * Ms(kTurnaround);
}

void Print(const char* what, double ms, double wireMs, uint64_t answers) {
    std::printf("%s: %.1f ms, wire limit %.1f ms (%llu answers), %.3f x the wire limit\n", what, ms,
                wireMs, static_cast<unsigned long long>(answers), ms / wireMs);
}

struct Options {
    int32_t baud = 115200;
    bool fast = true;
    uint32_t records = kMeasurementCapacity - 1;
    int deviceRuns = 10;
};

bool Parse(int argc, char** argv, Options& o) {
    if (argc > 1) {
        o.baud = std::atoi(argv[1]);
    }
    if (argc > 2) {
        o.fast = std::string(argv[2]) == "fast";
    }
    if (argc > 3) {
        o.records = static_cast<uint32_t>(std::atol(argv[3]));
    }
    if (argc > 4) {
        o.deviceRuns = std::atoi(argv[4]);
    }
    return o.baud > 0 && o.records < kMeasurementCapacity && o.deviceRuns >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s [BAUD [fast|standard [MEASUREMENT-RECORDS [READ-DEVICE-RUNS]]]]\n",
                     argv[0]);
        return 2;
    }
    sim::SimOptions simOptions;
    simOptions.journals[1] = sim::JournalFill{kMeasurementCapacity, o.records};
    sim::SimulatedInstrument instrument(simOptions);
    const sim::AnswerPacing pacing{kTurnaround, sim::AnswerPacing::ByteTimeAt(o.baud)};
    sim::RtuEndpoint endpoint(instrument.Server(), sim::kDefaultQuietGap, pacing);
    if (!endpoint.Start()) {
        std::fprintf(stderr, "cannot open a pseudo-terminal\n");
        return 1;
    }
    CliOptions link;
    link.serialPath = endpoint.SlavePath();
    link.baud = o.baud;
    link.fastPacing = o.fast;
    DeviceSession session(link);
    Engine& engine = session.Device();
    std::printf("%d bit/s, %s pacing, turnaround %lld ms\n", o.baud, o.fast ? "fast" : "standard",
                static_cast<long long>(kTurnaround.count()));

    std::vector<double> ratios;
    std::vector<double> times;
    double wireOfMedian = 0;
    for (int run = 0; run < o.deviceRuns; ++run) {
        const Traffic before = Now(endpoint);
        const auto begin = Clock::now();
        if (!session.ReadDevice()) {
            std::fprintf(stderr, "ReadDevice did not finish\n");
            return 1;
        }
        const double ms = Ms(Clock::now() - begin);
        const double wire = WireMs(before, Now(endpoint), o.baud);
        times.push_back(ms);
        ratios.push_back(ms / wire);
        wireOfMedian = wire;
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        std::sort(ratios.begin(), ratios.end());
        std::printf("ReadDevice: %d runs, median %.1f ms, wire limit %.1f ms, median %.3f x\n",
                    o.deviceRuns, times[times.size() / 2], wireOfMedian, ratios[ratios.size() / 2]);
    }

    const Traffic before = Now(endpoint);
    const auto begin = Clock::now();
    const bool finished = session.Run([&] { return engine.ReadMeasurementJournal(); });
    const double ms = Ms(Clock::now() - begin);
    const Traffic after = Now(endpoint);
    JournalReadState state;
    {
        auto engineData = engine.Data();
        state = engineData->measurementRing.state;
    }
    if (!finished || state.status != kJournalRead || state.progress != state.total) {
        std::fprintf(stderr, "the journal read ended with status %d after %u of %u records\n",
                     state.status, state.progress, state.total);
        return 1;
    }
    std::printf("measurement journal: %u records\n", state.total);
    const double wire = WireMs(before, after, o.baud);
    Print("measurement journal", ms, wire, after.answers - before.answers);
    if (engine.Channel().FellBack()) {
        std::printf("the link dropped to standard pacing\n");
    }
    endpoint.Stop();
    return !o.fast || ms <= kGoal * wire ? 0 : 3;
}
