/*
 * Builds display text for a measured value, a channel's state and a battery's state. The functions
 * share no data; the state texts come from the string table, and a state with nothing to report
 * gives an empty string.
 */
#include "domain/value_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "resources/string_table.h"

namespace {

enum ChannelFlag : unsigned {
    kChannelOff = 1U << 0,
    kSensorFault = 1U << 1,
    kThresholdExceeded = 1U << 2,
    kThresholdDown = 1U << 3,
    kThreshold2 = 1U << 4,
};

std::string Text(StringId id) {
    return std::string(StringText(id));
}

}  // namespace

std::string FormatValue(float value) {
    const double v = value;
    const double a = std::fabs(v);
    // The choice precedes rounding, so 9.996 takes two decimals and reads "10.00"; NaN fails each
    // comparison and takes none.
    const int decimals = a < 1 ? 3 : a < 10 ? 2 : a < 100 ? 1 : 0;
    // to_chars keeps the decimal point whatever C locale the desktop has set.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return "?";
    }
    return std::string(buffer, result.ptr);
}

// The first match wins: channel off hides a sensor fault, and a fault hides a threshold.
std::string ChannelStateText(unsigned flags) {
    if ((flags & kChannelOff) != 0) {
        return Text(StringId::kChannelDisabled);
    }
    if ((flags & kSensorFault) != 0) {
        return Text(StringId::kChannelSensorFaulty);
    }
    // Without bit 2, bits 3 and 4 are ignored.
    if ((flags & kThresholdExceeded) == 0) {
        return {};
    }
    static constexpr StringId kThresholdTexts[2][2] = {
        {StringId::kChannelThreshold1, StringId::kChannelThreshold2},
        {StringId::kChannelThreshold1Down, StringId::kChannelThreshold2Down},
    };
    const bool down = (flags & kThresholdDown) != 0;
    const bool second = (flags & kThreshold2) != 0;
    // Flags 28 (4 + 8 + 16) pick row 1, column 1: kChannelThreshold2Down.
    return Text(kThresholdTexts[down ? 1 : 0][second ? 1 : 0]);
}

std::string BatteryStateText(int code, unsigned chargePercent) {
    switch (code) {
        case 0: {
            char buffer[128];
            // The table text is itself the format, so it must be null-terminated and take one
            // unsigned argument; output past 127 bytes is cut.
            std::snprintf(buffer, sizeof buffer, StringText(StringId::kBatteryCharge).data(),
                          chargePercent);
            return buffer;
        }
        case 1:
            return Text(StringId::kBatteryCharging);
        case 2:
            return Text(StringId::kBatteryFull);
        case 3:
            return Text(StringId::kBatteryTooCold);
        case 4:
            return Text(StringId::kBatteryTooHot);
        case 5:
            return Text(StringId::kBatteryAbsent);
        default:
            return {};
    }
}
