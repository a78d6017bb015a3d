/*
 * Turns the error texts of seven readings into one 32-bit mask, and a mask into lines for the
 * user. ErrorMask takes the fields from SensorErrorFields, reads each present text with ErrorBits
 * and joins the results; ErrorTexts looks each set bit up in a fixed table. No state is kept
 * between calls.
 */
#include "app/sensor_errors.h"

#include <algorithm>
#include <utility>

#include "resources/string_table.h"

namespace {

// The numbering has gaps: bits 7, 9 to 11 and those above 14 have no row, and the lookup gives
// kErrUnknown for them. The size is written out, so a new row needs it raised.
constexpr std::array<std::pair<int, StringId>, 11> kErrorTextOfBit{{
    {0, StringId::kErrHeaterOff},
    {1, StringId::kErrMeasHeaterShort},
    {2, StringId::kErrMeasHeaterOpen},
    {3, StringId::kErrRefHeaterShort},
    {4, StringId::kErrRefHeaterOpen},
    {5, StringId::kErrSemiLayerShort},
    {6, StringId::kErrSemiLayerOpen},
    {8, StringId::kErrTemperatureUnstable},
    {12, StringId::kErrConcentrationDivZero},
    {13, StringId::kErrDriverCurrentDivZero},
    {14, StringId::kErrHumiditySensor},
}};

constexpr int kMaskBits = 32;

StringId ErrorTextOfBit(int bit) {
    const auto* entry = std::find_if(kErrorTextOfBit.begin(), kErrorTextOfBit.end(),
                                     [bit](const auto& known) { return known.first == bit; });
    return entry == kErrorTextOfBit.end() ? StringId::kErrUnknown : entry->second;
}

template <typename Entry>
SensorErrorField ErrorFieldOf(const Entry& entry) {
    return {entry.errorText, entry.errorValid != 0};
}

}  // namespace

std::array<SensorErrorField, kSensorErrorFields> SensorErrorFields(const SensorData& data) {
    return {ErrorFieldOf(data.DT), ErrorFieldOf(data.ST), ErrorFieldOf(data.TH),
            ErrorFieldOf(data.RP), ErrorFieldOf(data.RH), ErrorFieldOf(data.SH),
            ErrorFieldOf(data.DW)};
}

bool AnySensorErrorPresent(const SensorData& data) {
    const auto fields = SensorErrorFields(data);
    return std::any_of(fields.begin(), fields.end(),
                       [](const SensorErrorField& field) { return field.present; });
}

uint32_t ErrorBits(std::string_view text) {
    uint32_t bits = 0;
    // The limit keeps the shift below 32, beyond which it would be undefined; an empty text gives
    // 0.
    const size_t count = std::min(text.size(), static_cast<size_t>(kMaskBits));
    for (size_t bit = 0; bit < count; ++bit) {
        // Counted from the end: "0101" sets bits 0 and 2, which gives 5.
        if (text[text.size() - 1 - bit] == '1') {
            bits |= 1U << bit;
        }
    }
    return bits;
}

uint32_t ErrorMask(const SensorData& data) {
    uint32_t mask = 0;
    for (const SensorErrorField& field : SensorErrorFields(data)) {
        if (field.present) {
            // A bit reported by two readings is set once and so gives one line.
            mask |= ErrorBits(field.text);
        }
    }
    return mask;
}

std::vector<std::string_view> ErrorTexts(uint32_t mask) {
    std::vector<std::string_view> lines;
    for (int bit = 0; bit < kMaskBits; ++bit) {
        if ((mask >> bit) & 1U) {
            lines.push_back(StringText(ErrorTextOfBit(bit)));
        }
    }
    return lines;
}
