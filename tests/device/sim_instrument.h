#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "device/engine.h"
#include "sim/instrument_registers.h"
#include "sim/modbus_server.h"
#include "sim/rtu_endpoint.h"
#include "sim/sensor_bank.h"
#include "sim/tcp_endpoint.h"
#include "tests/device/recording_poster.h"

inline constexpr const char* kTestDeviceCode = "dev-code";
inline constexpr uint32_t kLoopback = 0x7F000001;

// The simulated instrument served on a loopback port or a pseudo-terminal, with its
// sensors behind the text protocol. The clock starts at a fixed instant and follows now.
class SimInstrument {
public:
    explicit SimInstrument(sim::InstrumentScenario scenario = {})
        : registers(
              WithCode(scenario), [this] { return now.load(); }, 1709647387),
          bank({"Elchem", "Elchem", "Elchem", "Elchem"}, {"m-code", "c-code"},
               [this] { return now.load(); }),
          server(registers, scenario.unit) {
        server.SetUnitSource([this] { return registers.Unit(); });
        bank.SetUnitAddressSource([this] { return registers.Unit(); });
        server.SetTextHandler([this](const std::string& line) { return bank.Answer(line); });
    }

    // An engine connected to this instrument over TCP (serial false) or the pty.
    void Attach(Engine& engine, bool serial) {
        if (serial) {
            rtu.emplace(server);
            ASSERT_TRUE(rtu->Start());
            const std::string path = rtu->SlavePath();
            engine.channel.SetPortResolver([path](int) { return path; });
            engine.linkType = 0;
            engine.comPort = 1;
            engine.baudRate = 115200;
        } else {
            tcp.emplace(server, 0);
            ASSERT_TRUE(tcp->Start());
            engine.linkType = 1;
            engine.ipAddress = kLoopback;
            engine.tcpPort = tcp->Port();
            engine.unitId = registers.Unit();
        }
        engine.devicePassword = kTestDeviceCode;
        ModbusTiming timing;  // short pauses: the protocol's pacing is not under test here
        timing.readPauseMs = 2;
        timing.attemptPauseMs = 5;
        timing.busyPauseMs = 2;
        timing.tcpLimits.ioMs = 200;
        engine.channel.SetTiming(timing);
        engine.SetTiming(
            {.pollWait = std::chrono::milliseconds(5), .busyRepeat = std::chrono::milliseconds(2)});
        engine.engineState = kEngineIdle;
    }

    std::atomic<double> now{0};
    sim::InstrumentRegisters registers;
    sim::SensorBank bank;
    sim::ModbusServer server;
    std::optional<sim::TcpEndpoint> tcp;
    std::optional<sim::RtuEndpoint> rtu;

private:
    static sim::InstrumentScenario WithCode(sim::InstrumentScenario scenario) {
        scenario.deviceCode = kTestDeviceCode;
        return scenario;
    }
};
