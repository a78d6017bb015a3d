#pragma once

// What the page benchmarks run in: the simulated demo instrument on a loopback port, settings
// in a folder of their own, and an engine whose link points at the instrument.
#include <QTemporaryDir>
#include <string>

#include "config/access_code_vault.h"
#include "config/settings.h"
#include "device/engine.h"
#include "platform/qt_settings_store.h"
#include "platform/window_handles.h"
#include "sim/simulated_instrument.h"
#include "sim/tcp_endpoint.h"

class PageBenchWorld {
public:
    // name names the settings and key files.
    explicit PageBenchWorld(const QString& name)
        : store_{QtSettingsStore::File{dir_.filePath(name + ".ini")}},
          vault_{dir_.filePath(name + ".key").toStdString()} {}

    // Starts the instrument and points the engine at it; false when it could not start.
    bool Start() {
        if (!endpoint.Start()) {
            return false;
        }
        engine.linkType = LinkType::Network;
        engine.ipAddress = kLoopback;
        engine.tcpPort = endpoint.Port();
        engine.unitId = sim::SimOptions{}.unit;
        engine.engineState = EngineState::Idle;
        return true;
    }

    sim::SimulatedInstrument instrument{sim::SimOptions{}};
    sim::TcpEndpoint endpoint{instrument.Server(), 0};

private:
    static constexpr uint32_t kLoopback = 0x7F000001;
    QTemporaryDir dir_;
    QtSettingsStore store_;
    AccessCodeVault vault_;

public:
    Settings settings{store_, vault_};
    QtMessagePoster poster;
    Engine engine{poster};
};
