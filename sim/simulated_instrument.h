#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/instrument_registers.h"
#include "sim/modbus_server.h"
#include "sim/register_memory.h"
#include "sim/sensor_bank.h"
#include "sim/sim_options.h"
#include "sim/sim_sensor.h"

namespace sim {

// The sensor types of the demo instrument, channel 1 first: one of each kind the simulated
// sensors model.
inline const std::vector<std::string> kDemoSensorTypes = {
    "Elchem", "Oksik", "OptoMIP", "Semi", "SemiCycl", "TcatBrdg", "TcatPWR", "ElchLP"};

// The instrument a command line asks for, before any link serves it.
InstrumentScenario ScenarioOf(const SimOptions& options);
// The sensor type of each channel: as given, else the demo mix for the instrument's
// channels; none for a plain memory without --sensors.
std::vector<std::string> SensorTypesOf(const SimOptions& options);

// The simulated instrument as the command line describes it: its register map (or a plain
// memory), its sensors behind the text protocol, and the server that links serve from.
class SimulatedInstrument {
public:
    explicit SimulatedInstrument(const SimOptions& options, SimClock clock = SteadySimClock());
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;

    ModbusServer& Server() { return *server_; }
    // Null for a plain memory.
    InstrumentRegisters* Registers() { return registers_.get(); }
    // Null without sensors.
    SensorBank* Sensors() { return sensors_ ? &*sensors_ : nullptr; }

private:
    std::unique_ptr<RegisterMemory> memory_;
    std::unique_ptr<InstrumentRegisters> registers_;
    std::optional<SensorBank> sensors_;
    std::unique_ptr<ModbusServer> server_;
};

}  // namespace sim
