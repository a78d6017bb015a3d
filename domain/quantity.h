#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text/typed_number.h"

// What a value the tool writes to the instrument, or keeps for the link, may be: its kind
// (whole or fractional), the range it must lie in and the decimals the instrument keeps of
// it. The pages, the command-line client and the profile reader all check a value here
// before it goes anywhere; a value outside its quantity is refused with a message naming
// what is allowed, never clamped, wrapped, rounded or replaced by a default.
//
// Use: take the quantity (FixedQuantity for an item whose range never changes, the
// functions below for one that depends on what was read), then CheckQuantityText for what
// a person typed or a file holds, or CheckQuantityValue / CheckQuantityFloat for a number.
// The answer holds either the value with its text as it goes on the wire, or the refusal.
struct Quantity {
    NumberKind kind = NumberKind::kWhole;
    double low = 0;    // inclusive
    double high = 0;   // inclusive
    int decimals = 0;  // decimals the instrument keeps; 0 for whole numbers
    // When not empty, the only values allowed (the instrument's list, such as link speeds).
    std::span<const double> choices;
    // Leading zeros are part of the number's digits (a serial number's eight).
    bool padded = false;
};

// The items whose quantity is fixed.
enum class QuantityId {
    // The device parameter block and the identity of the instrument.
    kChannelCount,       // 1..8
    kSwitch,             // 0 off, 1 on: autocalibration, measurement type, channel switches
    kStandardPeriod,     // s: 1, 2, 5, 10, 15, 20, 30
    kEconomyPeriod,      // s: 10, 20, 30, 45, 60
    kSavePeriod,         // s: 15, 30, 45, 60
    kAveraging,          // min: 10, 15, 20, 25, 30
    kAlertBits,          // 0..7
    kSleepDelay,         // min: 0 (never) .. 10
    kBrightness,         // 0..7, also at low charge
    kUnitAddress,        // 1..247
    kBaudRate,           // 9600, 19200, 38400, 115200
    kLowBattery,         // %: 5, 10, 15, 20, 25
    kMaintenancePeriod,  // days: 1..30, then whole months up to 360
    kSerialNumber,       // 0..99999999, eight digits on the instrument and the sensor
    // The channel block and the sensor passport.
    kAnalyte,           // 0..18
    kUnit,              // 0..4
    kUpperLimit,        // 0.1 .. 1000000, one decimal
    kLowerLimit,        // 0 .. 999999.9, one decimal
    kLelFactor,         // 0.1 .. 100, one decimal
    kCalibrationValue,  // a concentration when the sensor's range is not known
    // The connection settings.
    kComPort,       // 1..255
    kTcpPort,       // 1..65535
    kAddressOctet,  // 0..255
};

const Quantity& FixedQuantity(QuantityId id);

// Quantities that depend on what was read. Limits are those of the sensor's measuring range.
// A threshold lies within the range; so does a calibration value.
Quantity ThresholdQuantity(float low, float high);
Quantity CalibrationQuantity(float low, float high);
// The upper limit lies above the lower one, the lower below the upper one (by at least the
// one decimal both keep).
Quantity UpperLimitQuantity(float lower);
Quantity LowerLimitQuantity(float upper);

// The quantity of value index (0-based) of an internal-settings write kind, or null for a
// kind or index that takes no value. Kinds 3 and 4 (calibration points) answer the fixed
// calibration value; where the sensor's range is known, CalibrationQuantity is stricter.
const Quantity* SettingQuantity(int kind, size_t index);
// How many values a write kind sends; 0 for a number that is no write kind.
size_t SettingValueCount(int kind);

// The answer of a check.
struct QuantityCheck {
    std::optional<double> value;  // the value, when the quantity takes it
    std::string text;             // then its text as it goes on the wire: a point for the
                                  // decimal separator, no "+", no trailing zeros
    std::string refusal;          // else why not, to be shown as it is

    explicit operator bool() const { return value.has_value(); }
};

// A typed text or a file's text: blanks around it, "." or "," and trailing zeros after the
// separator are taken ("20,500000" is 20.5); anything else that is no number of the
// quantity's kind, a whole part with leading zeros ("007") unless the quantity is padded,
// more decimals than are kept, a
// value outside the range or not in the list is refused.
QuantityCheck CheckQuantityText(const Quantity& quantity, std::string_view text);
// A number the tool holds, as if typed with its shortest decimal text.
QuantityCheck CheckQuantityValue(const Quantity& quantity, double value);
QuantityCheck CheckQuantityFloat(const Quantity& quantity, float value);

// What a quantity allows, as said to a person ("Допустимо от 1 до 247").
std::string AllowedText(const Quantity& quantity);

// The shortest decimal text of a float ("0.85" for 0.85F), with a point.
std::string ShortestText(float value);
