#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "config/settings.h"
#include "config/settings_store.h"
#include "sim/rtu_endpoint.h"
#include "sim/simulated_instrument.h"
#include "sim/tcp_endpoint.h"

// The simulated instruments the tool runs against in demo mode, inside the process, each
// served on a pseudo-terminal (serial) or a loopback TCP port. The first is the demo
// instrument: eight channels of mixed sensor types with filled journals, one channel faulty
// and one switched off. The second has every channel healthy and serves as the target when
// a setup is cloned through a profile file: the engineer switches the connection to it.
class DemoInstrument {
public:
    // The port numbers of the two instruments on the serial demo; the "Ports" section maps
    // them to the pseudo-terminals.
    static constexpr std::array<int, 2> kComPorts = {1, 2};

    explicit DemoInstrument(bool tcp);
    DemoInstrument(const DemoInstrument&) = delete;
    DemoInstrument& operator=(const DemoInstrument&) = delete;

    bool Start();
    // Saves connection settings that reach the first instrument, and for serial maps the
    // port numbers to the pseudo-terminals in the store's "Ports" section.
    void Configure(Settings& settings, ISettingsStore& store) const;
    // One line telling the engineer how to reach the second instrument.
    std::string SecondInstrumentText() const;
    // The second instrument's TCP port; 0 on the serial demo.
    uint16_t SecondTcpPort() const;

private:
    // One simulated instrument and the link that serves it.
    struct Unit {
        explicit Unit(const sim::SimOptions& options) : instrument(options) {}
        sim::SimulatedInstrument instrument;
        std::optional<sim::RtuEndpoint> rtu;
        std::optional<sim::TcpEndpoint> tcp;
    };

    bool StartUnit(Unit& unit) const;

    const bool tcp_;
    std::array<std::unique_ptr<Unit>, 2> units_;
};
