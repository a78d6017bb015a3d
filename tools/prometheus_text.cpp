/*
 * Builds the text of a metrics page from one poll snapshot. PrometheusText starts an Exposition
 * with the serial number, writes the link state and the last good time, and lets WriteChannels and
 * WriteEnvironment add the readings only while the link is up. Each of these checks the validity
 * flags of its data and leaves out what has no value. In an Exposition, Family sets the current
 * metric name and Sample uses it, so Family must come before its samples.
 */
#include "tools/prometheus_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "device/raw_bytes.h"
#include "tools/device_json.h"

namespace {

// Bits of a channel's status byte.
constexpr uint8_t kOffBit = 1U << 0;
constexpr uint8_t kFaultBit = 1U << 1;
constexpr uint8_t kExceededBit = 1U << 2;
constexpr uint8_t kLowerBit = 1U << 3;
constexpr uint8_t kSecondBit = 1U << 4;

// The channel state metric's values.
constexpr int kStateNormal = 0;
constexpr int kStateOff = 1;
constexpr int kStateFault = 2;
constexpr int kStateExceeded = 3;

// Battery states: discharging (the charge is shown) and absent.
constexpr uint32_t kBatteryDischarging = 0;
constexpr uint32_t kBatteryAbsent = 5;
// A battery temperature at or below this many tenths of a degree is not fitted.
constexpr int32_t kNoBatteryTemperature = -100;

// The format spells the special values NaN, +Inf and -Inf, which to_chars would write as "nan" and
// "inf", so they are handled first.
std::string Number(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "+Inf" : "-Inf";
    }
    char buffer[32];
    // A reading that came as a float is written as the shortest text of that float, so
    // 6.2968206 does not turn into 6.296820640563965.
    const auto single = static_cast<float>(value);
    // The comparison tells where the value came from: 12345 mV gives 12.345, which no float holds
    // exactly, so it is written by the double's shortest text, again 12.345.
    const auto result = static_cast<double>(single) == value
                            ? std::to_chars(std::begin(buffer), std::end(buffer), single)
                            : std::to_chars(std::begin(buffer), std::end(buffer), value);
    // to_chars puts no terminating null, so the string ends at the pointer it returns.
    return {buffer, result.ptr};
}

// A label value with the escapes of the format: backslash, double quote and line feed.
std::string LabelValue(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Writes metric families one after another; each family gets its help and type once.
class Exposition {
public:
    // The serial label is escaped once here and then repeated in each sample.
    explicit Exposition(std::string_view serial)
        : serialLabel_("serial=\"" + LabelValue(serial) + "\"") {}

    // Every family is declared a gauge. Calling this twice with one name would repeat its help and
    // type lines, which the format does not allow.
    Exposition& Family(std::string_view name, std::string_view help) {
        name_ = name;
        text_ += "# HELP " + name_ + " " + std::string(help) + "\n";
        text_ += "# TYPE " + name_ + " gauge\n";
        return *this;
    }
    // A sample of the current family; labels go after the serial label.
    Exposition& Sample(double value, std::string_view labels = {}) {
        text_ += name_ + "{" + serialLabel_;
        if (!labels.empty()) {
            text_ += ",";
            text_ += labels;
        }
        text_ += "} " + Number(value) + "\n";
        return *this;
    }

    const std::string& Text() const { return text_; }

private:
    std::string serialLabel_;
    std::string name_;
    std::string text_;
};

// Channels are counted from 0 in the data and from 1 in the labels: index 2 becomes channel="3".
std::string ChannelLabel(size_t channel) {
    return "channel=\"" + std::to_string(channel + 1) + "\"";
}

// The order of the tests is the priority when several bits are set: off hides a fault, and a fault
// hides an exceeded threshold. Status 6 (fault and exceeded) gives 2, status 5 (off and exceeded)
// gives 1.
int ChannelState(uint8_t status) {
    return (status & kOffBit) != 0        ? kStateOff
           : (status & kFaultBit) != 0    ? kStateFault
           : (status & kExceededBit) != 0 ? kStateExceeded
                                          : kStateNormal;
}

void WriteChannels(Exposition& out, const DeviceData& d) {
    const size_t count = MeasuredChannels(d);
    // The readings need the status as well, because the off bit decides whether a channel's value
    // may be shown.
    if (d.valuesValid && d.statusValid) {
        out.Family("tarvik_channel_reading",
                   "The channel's concentration in its display units (none for a channel "
                   "switched off or without a value).");
        for (size_t n = 0; n < count; ++n) {
            if ((d.channelStatus[n] & kOffBit) == 0 && !IsAbsent(d.channelValues[n])) {
                out.Sample(static_cast<double>(d.channelValues[n]), ChannelLabel(n));
            }
        }
    }
    if (!d.statusValid) {
        return;
    }
    out.Family("tarvik_channel_state",
               "The channel's state: 0 normal, 1 switched off, 2 sensor faulty, 3 a threshold "
               "exceeded.");
    for (size_t n = 0; n < count; ++n) {
        out.Sample(ChannelState(d.channelStatus[n]), ChannelLabel(n));
    }
    out.Family("tarvik_channel_threshold_exceeded",
               "1 when the channel's reading crossed the threshold (1 or 2) in the direction "
               "(up or down).");
    for (size_t n = 0; n < count; ++n) {
        const uint8_t status = d.channelStatus[n];
        const bool exceeded = (status & kExceededBit) != 0;
        for (const int threshold : {1, 2}) {
            for (const bool lower : {false, true}) {
                // The exceeded bit is needed for any flag; the other two bits only choose which of
                // the four samples is 1. Status 20 (exceeded and second) flags threshold 2, up;
                // status 12 (exceeded and lower) flags threshold 1, down; status 8 flags none. The
                // samples that are not flagged are written as 0, so each series goes on between
                // alarms.
                const bool flagged = exceeded && ((status & kSecondBit) != 0) == (threshold == 2) &&
                                     ((status & kLowerBit) != 0) == lower;
                out.Sample(flagged ? 1 : 0, ChannelLabel(n) + ",threshold=\"" +
                                                std::to_string(threshold) + "\",direction=\"" +
                                                (lower ? "down" : "up") + "\"");
            }
        }
    }
}

void WriteEnvironment(Exposition& out, const DeviceData& d) {
    if (!d.environmentValid) {
        return;
    }
    if (!IsAbsent(d.chamberTemperature)) {
        out.Family("tarvik_chamber_temperature_celsius", "The chamber's temperature.")
            .Sample(static_cast<double>(d.chamberTemperature));
    }
    if (!IsAbsent(d.chamberHumidity)) {
        out.Family("tarvik_chamber_humidity_percent", "The chamber's relative humidity.")
            .Sample(static_cast<double>(d.chamberHumidity));
    }
    out.Family("tarvik_battery_state",
               "The battery's state: 0 discharging, 1 charging, 2 fully charged, 3 too cold, "
               "4 too hot, 5 absent.")
        .Sample(d.batteryState);
    // With no battery there is no charge, voltage or temperature to write; the state sample above
    // already says so.
    if (d.batteryState == kBatteryAbsent) {
        return;
    }
    if (d.batteryState == kBatteryDischarging) {
        out.Family("tarvik_battery_charge_percent", "The battery's charge while discharging.")
            .Sample(d.batteryCharge);
    }
    // The voltage is held in thousandths of a volt.
    out.Family("tarvik_battery_voltage_volts", "The battery's voltage.")
        .Sample(d.batteryVoltage / 1000.0);
    const int32_t temperatures[] = {d.batteryTemperature1, d.batteryTemperature2};
    // The family's head is written with the first fitted sensor: once for both, and not at all
    // when neither is fitted.
    bool familyWritten = false;
    for (size_t n = 0; n < 2; ++n) {
        // The limit itself counts as not fitted: -100 is skipped, while -99 is written as -9.9
        // degrees.
        if (temperatures[n] <= kNoBatteryTemperature) {
            continue;
        }
        if (!familyWritten) {
            out.Family("tarvik_battery_temperature_celsius",
                       "The battery's temperature at each fitted sensor.");
            familyWritten = true;
        }
        // A sensor keeps its own number when the other is missing, so the second alone is still
        // sensor="2".
        out.Sample(temperatures[n] / 10.0, "sensor=\"" + std::to_string(n + 1) + "\"");
    }
}

}  // namespace

std::string PrometheusText(const PollSnapshot& snapshot) {
    Exposition out(snapshot.serial);
    out.Family("tarvik_up",
               "1 when the last poll cycle reached the instrument, 0 when the link "
               "is down.")
        .Sample(snapshot.linkUp ? 1 : 0);
    // This is written with the link down too, so that the age of the last good data can still be
    // worked out.
    if (snapshot.lastGoodCycle) {
        out.Family("tarvik_last_good_cycle_timestamp_seconds",
                   "When the last poll cycle was read whole, in seconds since 1970.")
            .Sample(static_cast<double>(*snapshot.lastGoodCycle));
    }
    if (snapshot.linkUp) {
        WriteChannels(out, snapshot.data);
        WriteEnvironment(out, snapshot.data);
    }
    return out.Text();
}
