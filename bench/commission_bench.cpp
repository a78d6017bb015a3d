// fleet apply-profile over simulated instruments on loopback TCP at the protocol's own pauses:
// a profile of the device and its eight sensors, saved from the demo instrument, applied to
// instruments that all differ from it. The wall time of the fleet is set against the slowest
// single instrument's time for each round of parallel links.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sim/simulated_instrument.h"
#include "sim/tcp_endpoint.h"
#include "tools/cli_commands.h"
#include "tools/cli_options.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kAllowedOver = 1.2;

// An instrument of the healthy scenario on a loopback port.
struct Served {
    Served() : instrument(Options()), endpoint(instrument.Server(), 0) {}
    static sim::SimOptions Options() {
        sim::SimOptions options;
        options.demo = false;
        return options;
    }
    std::string Target() const { return "127.0.0.1:" + std::to_string(endpoint.Port()); }

    sim::SimulatedInstrument instrument;
    sim::TcpEndpoint endpoint;
};

// Runs one command line of tarvik-cli in this process; its exit status.
int Run(const std::vector<std::string>& args) {
    const CliOptionsResult parsed = ParseCliOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "bench_commission: %s\n", parsed.error.c_str());
        return kExitUsage;
    }
    std::ostringstream out;
    std::ostringstream err;
    return RunCliCommand(parsed.options, out, err);
}

double Seconds(Clock::duration elapsed) {
    return std::chrono::duration<double>(elapsed).count();
}

// Fresh instruments, started.
std::vector<std::unique_ptr<Served>> Start(int count) {
    std::vector<std::unique_ptr<Served>> served;
    for (int i = 0; i < count; ++i) {
        served.push_back(std::make_unique<Served>());
        if (!served.back()->endpoint.Start()) {
            std::fprintf(stderr, "bench_commission: no loopback port\n");
            std::exit(1);
        }
    }
    return served;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 20;
    const int jobs = argc > 2 ? std::atoi(argv[2]) : 8;
    const int singles = argc > 3 ? std::atoi(argv[3]) : 3;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench-commission-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string profile = (dir / "profile.ini").string();

    sim::SimOptions demo;
    sim::SimulatedInstrument source(demo);
    sim::TcpEndpoint sourceEndpoint(source.Server(), 0);
    if (!sourceEndpoint.Start() ||
        Run({"--tcp", "127.0.0.1:" + std::to_string(sourceEndpoint.Port()), "save-profile",
             profile}) != kExitFinished) {
        std::fprintf(stderr, "bench_commission: the profile could not be saved\n");
        return 1;
    }

    double slowest = 0;
    for (const auto& served : Start(singles)) {
        const auto start = Clock::now();
        const int status = Run({"--tcp", served->Target(), "apply-profile", profile});
        const double took = Seconds(Clock::now() - start);
        std::printf("single instrument: %.2f s (exit %d)\n", took, status);
        slowest = std::max(slowest, took);
    }

    const auto fleet = Start(count);
    const std::string targets = (dir / "targets.txt").string();
    {
        std::ofstream file(targets);
        for (const auto& served : fleet) {
            file << "tcp " << served->Target() << "\n";
        }
    }
    const auto start = Clock::now();
    const int status =
        Run({"fleet", targets, "--jobs", std::to_string(jobs), "apply-profile", profile});
    const double wall = Seconds(Clock::now() - start);
    const int rounds = (count + jobs - 1) / jobs;
    const double bound = kAllowedOver * slowest * rounds;
    std::printf("fleet of %d, --jobs %d: %.2f s (exit %d)\n", count, jobs, wall, status);
    std::printf("bound: %.1f x %.2f s x %d rounds = %.2f s; fleet at %.1f %% of it\n", kAllowedOver,
                slowest, rounds, bound, 100.0 * wall / bound);
    std::filesystem::remove_all(dir);
    return status == kExitFinished && wall <= bound ? 0 : 1;
}
