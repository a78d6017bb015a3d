#include "domain/quantity.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "resources/string_table.h"

namespace {

constexpr auto W = NumberKind::kWhole;
constexpr auto F = NumberKind::kFraction;

// Sensor texts go out as typed; these are the decimals the sensor and the tool keep of them:
// a concentration as the loop file logs it, a threshold as the pages show it, a temperature
// as the heater's is read, and the fine factors of the sensor's formulas.
constexpr int kConcentrationDecimals = 4;
constexpr int kThresholdDecimals = 3;
constexpr int kTemperatureDecimals = 2;
constexpr int kFactorDecimals = 9;
// The limits and the LE factor travel with one decimal.
constexpr int kLimitDecimals = 1;
// The largest concentration any unit gives: 100 %об. as ppm.
constexpr double kMaxConcentration = 1000000;
// The sensor's formula factors, within what its float keeps with all their decimals.
constexpr double kMaxFactor = 1e9;

constexpr double kStandardPeriods[] = {1, 2, 5, 10, 15, 20, 30};
constexpr double kEconomyPeriods[] = {10, 20, 30, 45, 60};
constexpr double kSavePeriods[] = {15, 30, 45, 60};
constexpr double kAveragingLengths[] = {10, 15, 20, 25, 30};
constexpr double kBaudRates[] = {9600, 19200, 38400, 115200};
constexpr double kLowBatteryLevels[] = {5, 10, 15, 20, 25};
constexpr double kMaintenancePeriods[] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,  16,  17,  18,  19,  20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360};
// The electrochemical front end's modes: 4 and 5 are none.
constexpr double kFrontEndModes[] = {0, 1, 2, 3, 6, 7};
constexpr double kAdcBits[] = {12, 14, 15, 16};

constexpr Quantity Whole(double low, double high) {
    return {W, low, high, 0, {}};
}

constexpr Quantity Choice(std::span<const double> choices) {
    return {W, choices.front(), choices.back(), 0, choices};
}

constexpr Quantity Fraction(double low, double high, int decimals) {
    return {F, low, high, decimals, {}};
}

constexpr Quantity kFactor = Fraction(-kMaxFactor, kMaxFactor, kFactorDecimals);
constexpr Quantity kTemperature = Fraction(-50, 150, kTemperatureDecimals);
constexpr Quantity kMillivolts = Whole(0, 5000);
constexpr Quantity kSeconds = Whole(1, 3600);
constexpr Quantity kHeaterDegrees = Whole(0, 1000);
constexpr Quantity kOffOn = Whole(0, 1);

struct FixedEntry {
    QuantityId id;
    Quantity quantity;
};

constexpr FixedEntry kFixed[] = {
    {QuantityId::kChannelCount, Whole(1, 8)},
    {QuantityId::kSwitch, kOffOn},
    {QuantityId::kStandardPeriod, Choice(kStandardPeriods)},
    {QuantityId::kEconomyPeriod, Choice(kEconomyPeriods)},
    {QuantityId::kSavePeriod, Choice(kSavePeriods)},
    {QuantityId::kAveraging, Choice(kAveragingLengths)},
    {QuantityId::kAlertBits, Whole(0, 7)},
    {QuantityId::kSleepDelay, Whole(0, 10)},
    {QuantityId::kBrightness, Whole(0, 7)},
    {QuantityId::kUnitAddress, Whole(1, 247)},
    {QuantityId::kBaudRate, Choice(kBaudRates)},
    {QuantityId::kLowBattery, Choice(kLowBatteryLevels)},
    {QuantityId::kMaintenancePeriod, Choice(kMaintenancePeriods)},
    {QuantityId::kSerialNumber, {W, 0, 99999999, 0, {}, true}},
    {QuantityId::kAnalyte, Whole(0, 18)},
    {QuantityId::kUnit, Whole(0, 4)},
    {QuantityId::kUpperLimit, Fraction(0.1, kMaxConcentration, kLimitDecimals)},
    {QuantityId::kLowerLimit, Fraction(0, kMaxConcentration - 0.1, kLimitDecimals)},
    {QuantityId::kLelFactor, Fraction(0.1, 100, kLimitDecimals)},
    {QuantityId::kCalibrationValue, Fraction(0, kMaxConcentration, kConcentrationDecimals)},
    {QuantityId::kComPort, Whole(1, 255)},
    {QuantityId::kTcpPort, Whole(1, 65535)},
    {QuantityId::kAddressOctet, Whole(0, 255)},
};

// The values of an internal-settings write kind; one quantity for all values of a kind but
// the log parameters, whose last value is the period.
struct SettingEntry {
    int kind;
    size_t values;
    Quantity quantity;
};

constexpr int kLogParametersKind = 34;
constexpr Quantity kLogParameter = Whole(0, 6);
constexpr Quantity kLogPeriod = Whole(0, 99);  // milliseconds minus one

// By kind: V1, V2, C1, C2, AV, RG, RL, BS, SB, IZ, RS, MD, FS, U0, KK, UL, K0..K4, WH, BB,
// BR, DZ, DC, TG, A1, KT, T0, H0, MG, MP, PI, S1, S2, R0 (two results), LP, R0 (four
// results), CP, LS, LE, the channel.
const std::array<SettingEntry, 39>& SettingEntries() {
    static const std::array<SettingEntry, 39> entries = {{
        {1, 1, kFactor},
        {2, 1, kFactor},
        {3, 1, FixedQuantity(QuantityId::kCalibrationValue)},
        {4, 1, FixedQuantity(QuantityId::kCalibrationValue)},
        {5, 1, kOffOn},
        {6, 1, Whole(1, 8)},
        {7, 1, Whole(0, 3)},
        {8, 1, Whole(0, 13)},
        {9, 1, kOffOn},
        {10, 1, Whole(0, 2)},
        {11, 1, kOffOn},
        {12, 1, Choice(kFrontEndModes)},
        {13, 1, kOffOn},
        {14, 1, kMillivolts},
        {15, 1, kFactor},
        {16, 1, kMillivolts},
        {17, 5, kFactor},
        {18, 1, Whole(0, 2)},
        {19, 1, kOffOn},
        {20, 1, Choice(kAdcBits)},
        {21, 1, kSeconds},
        {22, 1, kSeconds},
        {23, 1, kHeaterDegrees},
        {24, 1, kFactor},
        {25, 1, kFactor},
        {26, 1, kTemperature},
        {27, 1, Whole(0, 100)},
        {28, 1, kHeaterDegrees},
        {29, 1, Whole(0, 65535)},
        {30, 3, kFactor},
        {31, 1, kFactor},
        {32, 1, kFactor},
        {33, 1, kTemperature},
        {kLogParametersKind, 4, kLogParameter},
        {35, 1, kTemperature},
        {36, 4, kFactor},
        {37, 2, kOffOn},
        {38, 1, FixedQuantity(QuantityId::kLelFactor)},
        {39, 1, Whole(1, 8)},
    }};
    return entries;
}

double Scale(int decimals) {
    return std::pow(10.0, decimals);
}

// The value read as the decimal text a person would have typed for it.
double Decimal(float value) {
    double result = 0;
    const std::string text = ShortestText(value);
    std::from_chars(text.data(), text.data() + text.size(), result);
    return result;
}

// The largest value with the given decimals strictly below limit, and the smallest above.
double StepBelow(double limit, int decimals) {
    const double steps = limit * Scale(decimals);
    const double whole = std::round(steps);
    return (std::fabs(steps - whole) < 1e-6 ? whole - 1 : std::floor(steps)) / Scale(decimals);
}

double StepAbove(double limit, int decimals) {
    const double steps = limit * Scale(decimals);
    const double whole = std::round(steps);
    return (std::fabs(steps - whole) < 1e-6 ? whole + 1 : std::ceil(steps)) / Scale(decimals);
}

std::string NumberText(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text == "-0") {
        text = "0";
    }
    return text;
}

// A number as a Russian text shows it: a comma for the decimal separator.
std::string ShownNumber(double value) {
    std::string text = NumberText(value);
    for (char& c : text) {
        c = c == '.' ? ',' : c;
    }
    return text;
}

// The choices, runs of three or more following whole numbers written as "1–30".
std::string ChoicesText(std::span<const double> choices) {
    std::string text;
    for (size_t i = 0; i < choices.size();) {
        size_t last = i;
        while (last + 1 < choices.size() && choices[last + 1] == choices[last] + 1) {
            ++last;
        }
        text += text.empty() ? "" : ", ";
        if (last >= i + 2) {
            text += ShownNumber(choices[i]) + "–" + ShownNumber(choices[last]);
            i = last + 1;
        } else {
            text += ShownNumber(choices[i]);
            ++i;
        }
    }
    return text;
}

QuantityCheck Refused(std::string refusal) {
    QuantityCheck check;
    check.refusal = std::move(refusal);
    return check;
}

QuantityCheck WrongKind(const Quantity& quantity, StringId expected) {
    return Refused(std::string(StringText(expected)) + " " + AllowedText(quantity));
}

bool InQuantity(const Quantity& quantity, double value) {
    if (quantity.choices.empty()) {
        return value >= quantity.low && value <= quantity.high;
    }
    for (const double choice : quantity.choices) {
        if (choice == value) {
            return true;
        }
    }
    return false;
}

}  // namespace

const Quantity& FixedQuantity(QuantityId id) {
    for (const FixedEntry& entry : kFixed) {
        if (entry.id == id) {
            return entry.quantity;
        }
    }
    return kFixed[0].quantity;  // every id has its entry
}

Quantity ThresholdQuantity(float low, float high) {
    return Fraction(Decimal(low), Decimal(high), kThresholdDecimals);
}

Quantity CalibrationQuantity(float low, float high) {
    return Fraction(Decimal(low), Decimal(high), kConcentrationDecimals);
}

Quantity UpperLimitQuantity(float lower) {
    Quantity quantity = FixedQuantity(QuantityId::kUpperLimit);
    quantity.low = std::max(quantity.low, StepAbove(Decimal(lower), kLimitDecimals));
    return quantity;
}

Quantity LowerLimitQuantity(float upper) {
    Quantity quantity = FixedQuantity(QuantityId::kLowerLimit);
    quantity.high = std::min(quantity.high, StepBelow(Decimal(upper), kLimitDecimals));
    return quantity;
}

const Quantity* SettingQuantity(int kind, size_t index) {
    for (const SettingEntry& entry : SettingEntries()) {
        if (entry.kind == kind && index < entry.values) {
            const bool period = kind == kLogParametersKind && index + 1 == entry.values;
            return period ? &kLogPeriod : &entry.quantity;
        }
    }
    return nullptr;
}

size_t SettingValueCount(int kind) {
    for (const SettingEntry& entry : SettingEntries()) {
        if (entry.kind == kind) {
            return entry.values;
        }
    }
    return 0;
}

QuantityCheck CheckQuantityText(const Quantity& quantity, std::string_view text) {
    // The text is read as a fraction whatever the kind, so that "20.000000" as profile files
    // write numbers is 20; a whole quantity then refuses any decimal that is not a zero.
    std::optional<std::string> number = TypedNumberText(text, NumberKind::kFraction);
    const StringId expected = quantity.kind == NumberKind::kWhole ? StringId::kQuantityExpectWhole
                                                                  : StringId::kQuantityExpectNumber;
    if (!number) {
        return WrongKind(quantity, expected);
    }
    const size_t point = number->find('.');
    if (point != std::string::npos) {
        const size_t last = number->find_last_not_of('0');
        number->erase(last == point ? point : last + 1);
    }
    const size_t digits = number->front() == '-' ? 1 : 0;
    const size_t wholeEnd = std::min(number->find('.'), number->size());
    if (!quantity.padded && wholeEnd - digits > 1 && (*number)[digits] == '0') {
        return Refused(std::string(StringText(StringId::kQuantityLeadingZero)) + " " +
                       AllowedText(quantity));
    }
    const int decimals =
        wholeEnd == number->size() ? 0 : static_cast<int>(number->size() - wholeEnd - 1);
    if (decimals > quantity.decimals) {
        if (quantity.kind == NumberKind::kWhole) {
            return WrongKind(quantity, expected);
        }
        return Refused(
            FillText(StringId::kQuantityDecimals, {static_cast<uint32_t>(quantity.decimals)}));
    }
    double value = 0;
    const auto [end, error] =
        std::from_chars(number->data(), number->data() + number->size(), value);
    if (error != std::errc() || end != number->data() + number->size() ||
        !InQuantity(quantity, value)) {
        return Refused(AllowedText(quantity));
    }
    if (*number == "-0") {
        *number = "0";
        value = 0;
    }
    QuantityCheck check;
    check.value = value;
    check.text = std::move(*number);
    return check;
}

QuantityCheck CheckQuantityValue(const Quantity& quantity, double value) {
    if (!std::isfinite(value)) {
        return Refused(AllowedText(quantity));
    }
    return CheckQuantityText(quantity, NumberText(value));
}

QuantityCheck CheckQuantityFloat(const Quantity& quantity, float value) {
    if (!std::isfinite(value)) {
        return Refused(AllowedText(quantity));
    }
    return CheckQuantityText(quantity, ShortestText(value));
}

std::string AllowedText(const Quantity& quantity) {
    if (!quantity.choices.empty()) {
        const std::string choices = ChoicesText(quantity.choices);
        return FillText(StringId::kQuantityChoices, {std::string_view(choices)});
    }
    const std::string low = ShownNumber(quantity.low);
    const std::string high = ShownNumber(quantity.high);
    return FillText(StringId::kQuantityRange, {std::string_view(low), std::string_view(high)});
}

std::string ShortestText(float value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    return text == "-0" ? "0" : text;
}
