#include "app/demo_instrument.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kDemoBaudRate = 115200;
// Long enough to watch the reading come in, short enough that it settles within a minute.
constexpr double kDemoSettlingSeconds = 12;

// The demo's sensors see a gas that settles once the instrument turns to their channel, as a
// reference gas does, so that the calibration page shows the reading settle.
sim::SimOptions DemoInstrumentOptions() {
    sim::SimOptions options;
    options.settlingGasSeconds = kDemoSettlingSeconds;
    return options;
}

sim::SimOptions SecondInstrumentOptions() {
    sim::SimOptions options;
    options.demo = false;
    return options;
}

}  // namespace

DemoInstrument::DemoInstrument(bool tcp) : tcp_(tcp) {
    units_[0] = std::make_unique<Unit>(DemoInstrumentOptions());
    units_[1] = std::make_unique<Unit>(SecondInstrumentOptions());
}

bool DemoInstrument::StartUnit(Unit& unit) const {
    if (tcp_) {
        unit.tcp.emplace(unit.instrument.Server(), 0);
        return unit.tcp->Start();
    }
    unit.rtu.emplace(unit.instrument.Server());
    return unit.rtu->Start();
}

bool DemoInstrument::Start() {
    return StartUnit(*units_[0]) && StartUnit(*units_[1]);
}

void DemoInstrument::Configure(Settings& settings, ISettingsStore& store) const {
    if (tcp_) {
        settings.linkType = LinkType::Network;
        settings.ipAddress = kLoopback;
        settings.tcpPort = units_[0]->tcp->Port();
        settings.unitId = sim::SimOptions{}.unit;
    } else {
        settings.linkType = LinkType::Serial;
        settings.comPort = kComPorts[0];
        settings.baudRate = kDemoBaudRate;
        for (size_t i = 0; i < units_.size(); ++i) {
            store.WriteString("Ports", "COM" + std::to_string(kComPorts[i]),
                              units_[i]->rtu->SlavePath());
        }
    }
    settings.SaveConnection();
}

uint16_t DemoInstrument::SecondTcpPort() const {
    return tcp_ ? units_[1]->tcp->Port() : 0;
}

std::string DemoInstrument::SecondInstrumentText() const {
    if (tcp_) {
        return "demo: a second instrument answers at 127.0.0.1 port " +
               std::to_string(SecondTcpPort()) + ", unit " + std::to_string(sim::SimOptions{}.unit);
    }
    return "demo: a second instrument answers on port " + std::to_string(kComPorts[1]);
}
