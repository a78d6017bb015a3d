/*
 * Holds the constant tables that describe the panels' settings, and hands them out as spans. Each
 * entry ties a row's control ids to the SensorData member it shows, the index it is read by, the
 * kind it is written with and the rule that makes its text. Rows that several panels share are
 * defined once and copied into their tables. The tables have static storage, so the spans stay
 * valid for the whole run.
 */
#include "pages/sensor_settings/setting_rows.h"

namespace {

using namespace settings_panels_dialog;
using D = SensorData;
using enum WriteText;

// A setting's write kind is its read index plus one, except the lower explosive limit.
constexpr SettingRow kAveragingRow{kAveraging, &ValidTexts<&D::AV>, 4, 5, Index, 1};
constexpr SettingRow kHeaterRow{kHeater, &ValidTexts<&D::WH>, 17, 18, Index, 1};
// With the last values left out, a row is Typed, has no first selection and has one field.
constexpr SettingRow kHeaterTemperatureRow{kHeaterTemperature, &ValidTexts<&D::TG>, 22, 23};
constexpr SettingRow kTemperatureCoefficientRow{kTemperatureCoefficient, &ValidTexts<&D::KT>, 24,
                                                25};
constexpr SettingRow kMaxHeaterTemperatureRow{kMaxHeaterTemperature, &ValidTexts<&D::MG>, 27, 28};
constexpr SettingRow kMaxPwmRow{kMaxPwm, &ValidTexts<&D::MP>, 28, 29};

// The first choices are list indices, not the values sent. Left untouched, the kGain row starts at
// index 2 and sends "3", and the kMode row starts at index 5 and sends "7".
constexpr SettingRow kElchem[] = {
    kAveragingRow,
    {kGain, &ValidTexts<&D::RG>, 5, 6, IndexPlusOne, 2},
    {kLoadResistor, &ValidTexts<&D::RL>, 6, 7, Index, 1},
    {kBias, &ValidTexts<&D::BS>, 7, 8, Index, 0},
    {kBiasSign, &ValidTexts<&D::SB>, 8, 9, Index, 1},
    {kInternalZero, &ValidTexts<&D::IZ>, 9, 10, Index, 1},
    {kReferenceSource, &ValidTexts<&D::RS>, 10, 11, Index, 0},
    {kShortingSwitch, &ValidTexts<&D::FS>, 12, 13, Index, 0},
    {kMode, &ValidTexts<&D::MD>, 11, 12, Mode, 5},
    {kSupplyVoltage, &ValidTexts<&D::U0>, 13, 14},
    {kConversionFactor, &ValidTexts<&D::KK>, 14, 15},
    {kZeroVoltage, &ValidTexts<&D::UL>, 15, 16},
};

constexpr SettingRow kOksik[] = {
    kAveragingRow,
    {kGain, &ValidTexts<&D::RG>, 5, 6, IndexPlusOne, 0},
};

// Following the read index would give 37 here; the write kind has its own constant instead.
constexpr SettingRow kOpto[] = {
    {kLowerExplosiveLimit, &ValidTexts<&D::LE>, 36, kLowerExplosiveLimitKind},
};

// The kGain row has the same read index and write kind as in the tables above, but sends the
// entry's text instead of its position. The kBalance row reads no input: its write button sends
// "1".
constexpr SettingRow kTCatBrdg[] = {
    kHeaterRow,
    {kBalance, &ValidTexts<&D::BB>, 18, 19, One},
    {kGain, &ValidTexts<&D::RG>, 5, 6, ItemText, 0},
    {kAdcBits, &ValidTexts<&D::BR>, 19, 20, ItemText, 3},
    {kCycleLength, &ValidTexts<&D::DZ>, 20, 21},
    {kHeaterOnTime, &ValidTexts<&D::DC>, 21, 22},
};

// The kNormalTemperature row names no write kind, so it keeps 0 and is for reading only.
constexpr SettingRow kSemi[] = {
    kHeaterRow,
    kHeaterTemperatureRow,
    {kAlpha, &ValidTexts<&D::A1>, 23, 24},
    kTemperatureCoefficientRow,
    {kNormalTemperature, &ValidTexts<&D::T0>, 25},
    {kNormalHumidity, &ValidTexts<&D::H0>, 26, 27},
    kMaxHeaterTemperatureRow,
    kMaxPwmRow,
};

// The -1 in the kStabilisation row is the default selection, spelled out only to reach the field
// count after it.
constexpr SettingRow kTCatpwr[] = {
    kHeaterRow,
    kHeaterTemperatureRow,
    kTemperatureCoefficientRow,
    kMaxHeaterTemperatureRow,
    kMaxPwmRow,
    {kStabilisation, &ValidTexts<&D::CP>, 35, 36, Typed, -1, kStabilisationFields},
};

}  // namespace

// The span takes its length from the array, so a row added to a table reaches the panel with no
// count to update.
std::span<const SettingRow> ElchemRows() {
    return kElchem;
}

std::span<const SettingRow> OksikRows() {
    return kOksik;
}

std::span<const SettingRow> OptoRows() {
    return kOpto;
}

std::span<const SettingRow> TCatBrdgRows() {
    return kTCatBrdg;
}

std::span<const SettingRow> SemiRows() {
    return kSemi;
}

std::span<const SettingRow> TCatpwrRows() {
    return kTCatpwr;
}
