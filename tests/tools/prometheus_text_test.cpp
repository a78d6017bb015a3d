/*
 * Compares the Prometheus text made from a poll snapshot with the expected output. DemoCycle fills
 * one snapshot by hand as the base of every test; the later tests change a few of its fields and
 * check which metrics vanish. No instrument or server takes part, so the whole text can be pinned
 * down.
 */
#include "tools/prometheus_text.h"

#include <gtest/gtest.h>

#include "device/raw_bytes.h"

namespace {

// The first four channels of the demo instrument in one cycle: a normal reading, one above
// its second upper threshold, a faulty sensor and a channel switched off.
PollSnapshot DemoCycle() {
    PollSnapshot snapshot;
    snapshot.serial = "TM240017";
    snapshot.linkUp = true;
    // Optional: LostLinkKeepsNoReadings resets it and expects the metric to go.
    snapshot.lastGoodCycle = 1797508800;
    DeviceData& d = snapshot.data;
    d.deviceBlockValid = true;
    // Four is why the expected text stops at channel 4.
    StoreLe32(d.deviceBlock, 0, 4);  // the channel count
    d.statusValid = true;
    // One byte for each channel. In the expected text 0x00 gives state 0, 0x14 gives state 3 with
    // the second upper threshold set, 0x02 gives state 2 and 0x01 gives state 1.
    d.channelStatus = {0x00, 0x14, 0x02, 0x01};
    d.valuesValid = true;
    // Channel 3 holds the absent bit pattern and gets no reading line; bit_cast keeps those bits
    // as they are, where a numeric conversion would make an ordinary number of them. Channel 4
    // holds 3.0 but is switched off, so its reading is left out as well.
    d.channelValues = {12.5F, 61.2968F, std::bit_cast<float>(kAbsentBits), 3.0F};
    d.environmentValid = true;
    d.chamberTemperature = 23.5F;
    d.chamberHumidity = 41.0F;
    d.batteryState = 0;
    d.batteryCharge = 87;
    // Scaled integers: 4012 comes out as 4.012 volts, and the temperature 215 as 21.5 degrees.
    d.batteryVoltage = 4012;
    d.batteryTemperature1 = 215;
    // By the same scale this would be -10 degrees, yet the expected text has no line for sensor 2.
    d.batteryTemperature2 = -100;  // not fitted
    return snapshot;
}

TEST(PrometheusText, DemoCycle) {
    // The order of the metrics, the HELP and TYPE lines and the last line end all count. Threshold
    // lines appear for all four channels, with 0 for the faulty and the switched-off one, while
    // only channels 1 and 2 have a reading. 61.2968 must come out in its short float form, not
    // with the digits of a double.
    EXPECT_EQ(
        PrometheusText(DemoCycle()),
        R"(# HELP tarvik_up 1 when the last poll cycle reached the instrument, 0 when the link is down.
# TYPE tarvik_up gauge
tarvik_up{serial="TM240017"} 1
# HELP tarvik_last_good_cycle_timestamp_seconds When the last poll cycle was read whole, in seconds since 1970.
# TYPE tarvik_last_good_cycle_timestamp_seconds gauge
tarvik_last_good_cycle_timestamp_seconds{serial="TM240017"} 1797508800
# HELP tarvik_channel_reading The channel's concentration in its display units (none for a channel switched off or without a value).
# TYPE tarvik_channel_reading gauge
tarvik_channel_reading{serial="TM240017",channel="1"} 12.5
tarvik_channel_reading{serial="TM240017",channel="2"} 61.2968
# HELP tarvik_channel_state The channel's state: 0 normal, 1 switched off, 2 sensor faulty, 3 a threshold exceeded.
# TYPE tarvik_channel_state gauge
tarvik_channel_state{serial="TM240017",channel="1"} 0
tarvik_channel_state{serial="TM240017",channel="2"} 3
tarvik_channel_state{serial="TM240017",channel="3"} 2
tarvik_channel_state{serial="TM240017",channel="4"} 1
# HELP tarvik_channel_threshold_exceeded 1 when the channel's reading crossed the threshold (1 or 2) in the direction (up or down).
# TYPE tarvik_channel_threshold_exceeded gauge
tarvik_channel_threshold_exceeded{serial="TM240017",channel="1",threshold="1",direction="up"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="1",threshold="1",direction="down"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="1",threshold="2",direction="up"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="1",threshold="2",direction="down"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="2",threshold="1",direction="up"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="2",threshold="1",direction="down"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="2",threshold="2",direction="up"} 1
tarvik_channel_threshold_exceeded{serial="TM240017",channel="2",threshold="2",direction="down"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="3",threshold="1",direction="up"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="3",threshold="1",direction="down"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="3",threshold="2",direction="up"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="3",threshold="2",direction="down"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="4",threshold="1",direction="up"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="4",threshold="1",direction="down"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="4",threshold="2",direction="up"} 0
tarvik_channel_threshold_exceeded{serial="TM240017",channel="4",threshold="2",direction="down"} 0
# HELP tarvik_chamber_temperature_celsius The chamber's temperature.
# TYPE tarvik_chamber_temperature_celsius gauge
tarvik_chamber_temperature_celsius{serial="TM240017"} 23.5
# HELP tarvik_chamber_humidity_percent The chamber's relative humidity.
# TYPE tarvik_chamber_humidity_percent gauge
tarvik_chamber_humidity_percent{serial="TM240017"} 41
# HELP tarvik_battery_state The battery's state: 0 discharging, 1 charging, 2 fully charged, 3 too cold, 4 too hot, 5 absent.
# TYPE tarvik_battery_state gauge
tarvik_battery_state{serial="TM240017"} 0
# HELP tarvik_battery_charge_percent The battery's charge while discharging.
# TYPE tarvik_battery_charge_percent gauge
tarvik_battery_charge_percent{serial="TM240017"} 87
# HELP tarvik_battery_voltage_volts The battery's voltage.
# TYPE tarvik_battery_voltage_volts gauge
tarvik_battery_voltage_volts{serial="TM240017"} 4.012
# HELP tarvik_battery_temperature_celsius The battery's temperature at each fitted sensor.
# TYPE tarvik_battery_temperature_celsius gauge
tarvik_battery_temperature_celsius{serial="TM240017",sensor="1"} 21.5
)");
}

// After a lost link only the link state and the last good time remain; the readings of the
// last cycle are not repeated as if they were current.
TEST(PrometheusText, LostLinkKeepsNoReadings) {
    // The channel, chamber and battery data stay filled and marked valid, so it is linkUp alone
    // that must hold the readings back.
    PollSnapshot lost = DemoCycle();
    lost.linkUp = false;
    // The serial is TM"24\0017 once C++ has read the literal; the expected label has a backslash
    // before the quote and a doubled backslash.
    lost.serial = "TM\"24\\0017";  // a label keeps its quote and backslash escaped
    EXPECT_EQ(
        PrometheusText(lost),
        R"(# HELP tarvik_up 1 when the last poll cycle reached the instrument, 0 when the link is down.
# TYPE tarvik_up gauge
tarvik_up{serial="TM\"24\\0017"} 0
# HELP tarvik_last_good_cycle_timestamp_seconds When the last poll cycle was read whole, in seconds since 1970.
# TYPE tarvik_last_good_cycle_timestamp_seconds gauge
tarvik_last_good_cycle_timestamp_seconds{serial="TM\"24\\0017"} 1797508800
)");
    // The search covers the whole text, so the HELP and TYPE lines must go along with the sample.
    lost.lastGoodCycle.reset();
    EXPECT_EQ(PrometheusText(lost).find("last_good"), std::string::npos);
}

// An absent chamber value and an absent battery leave their samples out.
TEST(PrometheusText, AbsentValuesAreLeftOut) {
    PollSnapshot snapshot = DemoCycle();
    snapshot.data.chamberHumidity = std::bit_cast<float>(kAbsentBits);
    // State 5 means absent. The voltage and temperatures from DemoCycle are still in place, so the
    // state is what suppresses them.
    snapshot.data.batteryState = 5;
    const std::string text = PrometheusText(snapshot);
    EXPECT_EQ(text.find("humidity"), std::string::npos);
    // The state itself is still reported. The line end in the search text makes sure that the
    // value is 5 and not a longer number starting with 5.
    EXPECT_NE(text.find("tarvik_battery_state{serial=\"TM240017\"} 5\n"), std::string::npos);
    EXPECT_EQ(text.find("tarvik_battery_voltage"), std::string::npos);
    EXPECT_EQ(text.find("tarvik_battery_temperature"), std::string::npos);
}

}  // namespace
