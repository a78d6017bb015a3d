#pragma once

#include <memory>
#include <optional>
#include <string>

#include "config/settings.h"
#include "config/settings_store.h"
#include "sim/rtu_endpoint.h"
#include "sim/simulated_instrument.h"
#include "sim/tcp_endpoint.h"

// The simulated instrument the tool runs against in demo mode, inside the process: eight
// channels of mixed sensor types with filled journals, one channel faulty and one switched
// off, served on a pseudo-terminal (serial) or a loopback TCP port.
class DemoInstrument {
public:
    // The port number the demo's serial connection uses; the "Ports" section maps it to the
    // pseudo-terminal.
    static constexpr int kComPort = 1;

    explicit DemoInstrument(bool tcp);
    DemoInstrument(const DemoInstrument&) = delete;
    DemoInstrument& operator=(const DemoInstrument&) = delete;

    bool Start();
    // Saves connection settings that reach the demo, and for serial maps kComPort to the
    // pseudo-terminal in the store's "Ports" section.
    void Configure(Settings& settings, ISettingsStore& store) const;

private:
    const bool tcp_;
    sim::SimulatedInstrument instrument_;
    std::optional<sim::RtuEndpoint> rtu_;
    std::optional<sim::TcpEndpoint> tcpEndpoint_;
};
