// tarvik-sim: the simulated instrument as a program, for the demo and for scripts.
#include <algorithm>
#include <csignal>
#include <iostream>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

#include "config/build_defaults.h"
#include "sim/modbus_server.h"
#include "sim/register_memory.h"
#include "sim/rtu_endpoint.h"
#include "sim/sensor_bank.h"
#include "sim/sim_options.h"
#include "sim/tcp_endpoint.h"

namespace {

void Fill(sim::RegisterMemory& memory, const sim::RegisterFill& fill) {
    if (fill.value) {
        memory.Define(fill.start, fill.count, *fill.value);
        return;
    }
    std::vector<uint16_t> addresses(std::min<uint32_t>(fill.count, 0x10000 - fill.start));
    std::iota(addresses.begin(), addresses.end(), fill.start);
    memory.Define(fill.start, addresses);
}

int WaitForStopSignal(const sigset_t& signals) {
    int signal = 0;
    return sigwait(&signals, &signal) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = sim::ParseSimOptions({argv + 1, argv + argc});
    if (!parsed.error.empty()) {
        std::cerr << "tarvik-sim: " << parsed.error << "\n" << sim::SimUsage();
        return 2;
    }
    const sim::SimOptions& options = parsed.options;
    if (options.help) {
        std::cout << sim::SimUsage();
        return 0;
    }
    // Blocked before any thread starts, so that only sigwait below takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    sim::RegisterMemory memory;
    for (const auto& fill : options.fills) {
        Fill(memory, fill);
    }
    sim::ModbusServer server(memory, options.unit);
    for (const auto& fault : options.faults) {
        server.Faults().Inject(fault);
    }
    std::optional<sim::SensorBank> sensors;
    if (!options.sensors.empty()) {
        const sim::SimAccessCodes codes{
            options.manufacturerCode.value_or(std::string(build_defaults::kManufacturerCode)),
            options.calibrationCode.value_or(std::string(build_defaults::kCalibrationCode))};
        sensors.emplace(options.sensors, codes);
        sim::ServeSensors(server, *sensors);
    }
    std::optional<sim::TcpEndpoint> tcp;
    if (options.tcpPort) {
        tcp.emplace(server, *options.tcpPort);
        if (!tcp->Start()) {
            std::cerr << "tarvik-sim: cannot listen on port " << *options.tcpPort << "\n";
            return 1;
        }
        std::cout << "tcp 127.0.0.1:" << tcp->Port() << std::endl;
    }
    std::optional<sim::RtuEndpoint> rtu;
    if (options.rtu) {
        rtu.emplace(server, options.quietGap);
        if (!rtu->Start()) {
            std::cerr << "tarvik-sim: cannot open a pseudo-terminal\n";
            return 1;
        }
        std::cout << "rtu " << rtu->SlavePath() << std::endl;
    }
    return WaitForStopSignal(signals);
}
