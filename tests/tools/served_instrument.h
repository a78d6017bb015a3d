#pragma once

// The simulated instrument served in the test's process, and tarvik-cli run against it as a
// child. TARVIK_CLI_PATH names the program.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "sim/rtu_endpoint.h"
#include "sim/simulated_instrument.h"
#include "sim/tcp_endpoint.h"
#include "tests/sim/child_process.h"

inline constexpr std::chrono::seconds kLimit{60};
// Short protocol pauses: the pacing is not under test here.
inline const std::vector<std::string> kQuick = {"--read-pause", "2", "--attempt-pause", "5",
                                                "--cycle",      "5"};

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The demo instrument of the simulator (or another scenario), served in this process.
class ServedInstrument {
public:
    explicit ServedInstrument(const sim::SimOptions& options = {}) : instrument_(options) {}

    // The link options of tarvik-cli for this instrument.
    std::vector<std::string> Link(bool serial) {
        if (serial) {
            rtu_.emplace(instrument_.Server());
            return rtu_->Start()
                       ? std::vector<std::string>{"--serial", rtu_->SlavePath(), "--baud", "115200"}
                       : std::vector<std::string>{};
        }
        tcp_.emplace(instrument_.Server(), 0);
        return tcp_->Start()
                   ? std::vector<std::string>{"--tcp", "127.0.0.1:" + std::to_string(tcp_->Port())}
                   : std::vector<std::string>{};
    }
    sim::InstrumentRegisters& Registers() { return *instrument_.Registers(); }
    sim::ModbusServer& Server() { return instrument_.Server(); }
    sim::SensorBank& Sensors() { return *instrument_.Sensors(); }

private:
    sim::SimulatedInstrument instrument_;
    std::optional<sim::TcpEndpoint> tcp_;
    std::optional<sim::RtuEndpoint> rtu_;
};

inline RunResult RunCli(const std::vector<std::string>& link,
                        const std::vector<std::string>& command) {
    std::vector<std::string> args = {TARVIK_CLI_PATH};
    args.insert(args.end(), link.begin(), link.end());
    args.insert(args.end(), kQuick.begin(), kQuick.end());
    args.insert(args.end(), command.begin(), command.end());
    return RunToEnd(args, kLimit);
}
