#include "app/demo_instrument.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kDemoBaudRate = 115200;

}  // namespace

DemoInstrument::DemoInstrument(bool tcp) : tcp_(tcp), instrument_(sim::SimOptions{}) {}

bool DemoInstrument::Start() {
    if (tcp_) {
        tcpEndpoint_.emplace(instrument_.Server(), 0);
        return tcpEndpoint_->Start();
    }
    rtu_.emplace(instrument_.Server());
    return rtu_->Start();
}

void DemoInstrument::Configure(Settings& settings, ISettingsStore& store) const {
    if (tcp_) {
        settings.linkType = 1;
        settings.ipAddress = kLoopback;
        settings.tcpPort = tcpEndpoint_->Port();
        settings.unitId = sim::SimOptions{}.unit;
    } else {
        settings.linkType = 0;
        settings.comPort = kComPort;
        settings.baudRate = kDemoBaudRate;
        store.WriteString("Ports", "COM" + std::to_string(kComPort), rtu_->SlavePath());
    }
    settings.SaveConnection();
}
