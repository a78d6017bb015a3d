#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_sensor.h"

namespace sim {

class ModbusServer;

// The sensors of the simulated instrument, one per channel, and the instrument's side of
// the text protocol: "@MWCH n" selects channel n (1-based, answered "@MACH n"), "@RRID"
// answers the instrument's unit address, every other line goes to the selected sensor.
// A channel number outside the bank gets no answer; turning to another channel applies the gas
// to its sensor afresh. Safe to call from the link's thread
// while a test inspects it.
class SensorBank {
public:
    // One sensor per type name, channel 1 first.
    SensorBank(const std::vector<std::string>& types, const SimAccessCodes& codes,
               SimClock clock = SteadySimClock(), SimGas gas = {});

    // The answer to one text line (a trailing CR LF is ignored); empty for no answer.
    std::string Answer(std::string_view line);

    // Where "@RRID" takes the unit address from; the instrument's address register.
    void SetUnitAddressSource(std::function<uint8_t()> source);

    int SelectedChannel() const;
    // A stored parameter of the sensor on a channel (1-based), or empty.
    std::string Value(int channel, std::string_view mnemonic) const;

private:
    std::string SelectChannel(const SensorText& text, std::string_view line);

    mutable std::mutex mutex_;
    std::vector<SimSensor> sensors_;
    size_t selected_ = 0;
    std::function<uint8_t()> unitAddress_;
};

// Lets the bank answer the server's text lines; "@RRID" tells the server's unit address.
void ServeSensors(ModbusServer& server, SensorBank& bank);

}  // namespace sim
