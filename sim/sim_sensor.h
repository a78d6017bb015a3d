#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sensor_texts.h"
#include "sim/sim_sensor_profile.h"

namespace sim {

// Seconds on the simulator's clock; readings are functions of it, so a test that sets the
// clock gets the same values every run.
using SimClock = std::function<double()>;

// A clock that runs with the machine's monotonic time from the moment it is made.
SimClock SteadySimClock();

// What a sensor answers to a write whose access code is wrong or missing: it fails at once
// (no time-out for the tool), begins with "@" like every error answer, and no reading is
// named AC, so it is never taken for a reading's error form.
inline constexpr std::string_view kSimAccessDenied = "@ERAC";

// The codes a sensor accepts with its writes.
struct SimAccessCodes {
    std::string manufacturer;
    std::string calibration;
};

// How the gas a sensor sees moves: by default it swings around the profile's mean; with a
// settling time it starts off the mean when applied (from the start, and each time the
// instrument turns to the sensor's channel from another) and approaches it exponentially with
// that time constant, as after a reference gas reaches the sensor.
struct SimGas {
    std::optional<double> settlingSeconds;
};

// One simulated gas sensor answering the text protocol: a request line in, an answer line
// out, no I/O. A write with a wrong or missing access code is answered with
// kSimAccessDenied. Requests the sensor's type does not know stay without answer, except
// the readings that have an error form, which answer it.
class SimSensor {
public:
    SimSensor(std::string_view typeName, int channel, SimAccessCodes codes, SimClock clock,
              SimGas gas = {});

    // The answer to one request line (without CR LF); empty when the sensor stays silent.
    std::string Answer(std::string_view line);

    // A stored parameter's text (passport, calibration point, internal setting), or empty.
    std::string Value(std::string_view mnemonic) const;

    // A settling gas is applied afresh now: it starts off its mean again.
    void ApplyGas();

private:
    using Args = std::vector<std::string>;

    std::string Dispatch(const SensorText& text, const Args& values);
    std::string Read(const SensorText& text) const;
    std::string Write(const SensorText& text, const Args& values);
    std::string Calibrate(const SensorText& text, const Args& values);
    std::string CalibrateResistance(const SensorText& text, const Args& values);
    std::string HeaterLogLine();
    std::string ExtraValues() const;
    bool CodeAccepted(TextCode kind, const std::string& code) const;

    bool Measures(std::string_view mnemonic) const;
    std::string Reading(std::string_view mnemonic) const;
    double Number(std::string_view mnemonic) const;
    double Gas() const;
    double Signal() const;
    double Concentration() const;
    double AmbientTemperature() const;
    double HeaterTemperature(int heater) const;
    double HeaterResistance(int heater) const;
    double Pwm() const;
    bool HeaterOn() const;
    std::string LogQuantity(int code) const;

    const SimSensorProfile& profile_;
    SimAccessCodes codes_;
    SimClock clock_;
    SimGas gas_;
    double gasOffset_ = 0;  // of a settling gas when applied, in the sensor's units
    double appliedAt_ = 0;  // on the clock
    std::map<std::string, std::string, std::less<>> values_;
    std::map<std::string, std::string, std::less<>> factory_;
    int logRecord_ = 0;
};

}  // namespace sim
