#pragma once

#include <atomic>
#include <mutex>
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
inline constexpr const char* kTestManufacturerCode = "m-code";
inline constexpr const char* kTestCalibrationCode = "c-code";
inline constexpr uint32_t kLoopback = 0x7F000001;

// The simulated instrument served on a loopback port or a pseudo-terminal, with its
// sensors behind the text protocol. The clock starts at a fixed instant and follows now.
class SimInstrument {
public:
    explicit SimInstrument(sim::InstrumentScenario scenario = {},
                           std::vector<std::string> sensorTypes = {"Elchem", "Elchem", "Elchem",
                                                                   "Elchem"})
        : registers(
              WithCode(scenario), [this] { return now.load(); }, 1709647387),
          bank(sensorTypes, {kTestManufacturerCode, kTestCalibrationCode},
               [this] { return now.load(); }),
          server(registers, scenario.unit) {
        server.SetUnitSource([this] { return registers.Unit(); });
        bank.SetUnitAddressSource([this] { return registers.Unit(); });
        server.SetTextHandler([this](const std::string& line) {
            {
                std::lock_guard lock(overrideMutex_);
                if (!overridden_.empty() && line.starts_with(overridden_)) {
                    return override_;
                }
            }
            return bank.Answer(line);
        });
    }

    // An engine that connects to this instrument over TCP (serial false) or the pty.
    void Attach(Engine& engine, bool serial) {
        Serve(engine, serial);
        engine.linkType = serial ? LinkType::Serial : LinkType::Network;
        engine.comPort = 1;
        engine.baudRate = 115200;
        engine.ipAddress = kLoopback;
        engine.tcpPort = tcp ? tcp->Port() : 0;
        engine.unitId = registers.Unit();
        engine.engineState = EngineState::Idle;
    }
    // A device interface connected to this instrument.
    void Connect(SensorModbusInterface& device, bool serial) {
        Serve(device, serial);
        ASSERT_TRUE(serial ? device.ConnectSerial(1, 115200, true)
                           : device.ConnectTcp(registers.Unit(), kLoopback, tcp->Port(), true));
    }

    // Short pauses: the protocol's pacing is not under test here.
    static ModbusTiming ShortTiming() {
        ModbusTiming timing;
        timing.readPauseMs = 2;
        timing.attemptPauseMs = 5;
        timing.busyPauseMs = 2;
        timing.tcpLimits.ioMs = 200;
        return timing;
    }

    // Starts the link and gives the interface the codes and short pauses.
    void Serve(SensorModbusInterface& device, bool serial) {
        if (serial) {
            rtu.emplace(server);
            ASSERT_TRUE(rtu->Start());
            const std::string path = rtu->SlavePath();
            device.Channel().SetPortResolver([path](int) { return path; });
        } else {
            tcp.emplace(server, 0);
            ASSERT_TRUE(tcp->Start());
        }
        device.SetAccessCodes(kTestDeviceCode, kTestManufacturerCode, kTestCalibrationCode);
        device.Channel().SetTiming(ShortTiming());
        device.SetTiming({.pollWait = std::chrono::milliseconds(5),
                          .busyRepeat = std::chrono::milliseconds(2),
                          .clearPoll = std::chrono::milliseconds(2)});
    }

    // Text lines beginning with prefix are answered with answer from now on (empty prefix:
    // none; empty answer: no answer at all).
    void Override(const std::string& prefix, const std::string& answer = {}) {
        std::lock_guard lock(overrideMutex_);
        overridden_ = prefix;
        override_ = answer;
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

    std::mutex overrideMutex_;
    std::string overridden_;
    std::string override_;
};
