/*
 * Routes each text line either to the bank itself, for channel selection and the unit address, or
 * to the sensor on the selected channel. One mutex guards the sensors, the selection and the
 * address source, so a line is answered completely before another caller sees the bank.
 * ServeSensors joins bank and server in both directions, so both must outlive the serving.
 */
#include "sim/sensor_bank.h"

#include <charconv>

#include "sim/modbus_server.h"
#include "text/plain_text.h"

namespace sim {

namespace {

constexpr uint8_t kDefaultUnitAddress = 1;

}  // namespace

SensorBank::SensorBank(const std::vector<std::string>& types, const SimAccessCodes& codes,
                       SimClock clock, SimGas gas)
    : unitAddress_([] { return kDefaultUnitAddress; }) {
    int channel = 1;
    for (const std::string& type : types) {
        sensors_.emplace_back(type, channel++, codes, clock, gas);
    }
}

void SensorBank::SetUnitAddressSource(std::function<uint8_t()> source) {
    std::lock_guard lock(mutex_);
    unitAddress_ = std::move(source);
}

int SensorBank::SelectedChannel() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(selected_) + 1;
}

std::string SensorBank::Value(int channel, std::string_view mnemonic) const {
    std::lock_guard lock(mutex_);
    if (channel < 1 || static_cast<size_t>(channel) > sensors_.size()) {
        return {};
    }
    return sensors_[static_cast<size_t>(channel) - 1].Value(mnemonic);
}

std::string SensorBank::Answer(std::string_view line) {
    while (line.ends_with('\n') || line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    std::lock_guard lock(mutex_);
    const SensorText* text = FindSensorText(line);
    if (text != nullptr && text->action == TextAction::SelectChannel) {
        return SelectChannel(*text, line);
    }
    if (text != nullptr && text->action == TextAction::UnitAddress) {
        return std::string(text->answer) + kTextBlank + std::to_string(unitAddress_());
    }
    // Lines not found in the table also go to the sensor, which decides on the answer.
    return sensors_.empty() ? std::string() : sensors_[selected_].Answer(line);
}

// Called with mutex_ held.
std::string SensorBank::SelectChannel(const SensorText& text, std::string_view line) {
    const std::string_view number = TrimBlanks(ArgumentsOf(text, line));
    size_t channel = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), channel);
    // The whole argument must be a number: "2x", an empty argument and 0 get no answer and leave
    // the selection alone.
    if (error != std::errc() || end != number.data() + number.size() || channel < 1 ||
        channel > sensors_.size()) {
        return {};
    }
    // Selecting the current channel again is answered but does not reapply the gas.
    if (selected_ != channel - 1) {
        selected_ = channel - 1;
        sensors_[selected_].ApplyGas();
    }
    return std::string(text.answer) + kTextBlank + std::string(number);
}

void ServeSensors(ModbusServer& server, SensorBank& bank) {
    // The bank calls this while the server's lock is held, which works because Unit() does not
    // take that lock.
    bank.SetUnitAddressSource([&server] { return server.Unit(); });
    server.SetTextHandler([&bank](const std::string& line) { return bank.Answer(line); });
}

}  // namespace sim
