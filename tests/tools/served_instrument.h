/*
 * Runs a simulated instrument inside the test process and opens a serial or TCP endpoint to it
 * when Link is called, returning the client options that reach it. The accessors work on that same
 * instrument, so a test can change it between runs.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/rtu_endpoint.h"
#include "sim/simulated_instrument.h"
#include "sim/tcp_endpoint.h"

// The demo instrument of the simulator (or another scenario), served in this process.
class ServedInstrument {
public:
    explicit ServedInstrument(const sim::SimOptions& options = {}) : instrument_(options) {}

    // The link options of tarvik-cli for this instrument.
    std::vector<std::string> Link(bool serial) {
        // An empty list from either branch means that the endpoint did not start.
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
    // Declared before the endpoints so that it is destroyed after them: both are built on its
    // server.
    sim::SimulatedInstrument instrument_;
    std::optional<sim::TcpEndpoint> tcp_;
    std::optional<sim::RtuEndpoint> rtu_;
};
