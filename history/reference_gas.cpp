/*
 * Fills calibration rows from the reference gas and the channel's range, and lists the doubts
 * about a reference before its point is sent. CheckReference compares expiry, analyte, units and
 * value in that order, leaning on the analyte table for the gas, and ReferenceWarningsText turns
 * its list into lines of text. Nothing is kept between calls.
 */
#include "history/reference_gas.h"

#include <cmath>

#include "domain/analyte_table.h"
#include "history/point_witness.h"
#include "resources/string_table.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr double kPercent = 100;
constexpr int kUnitCodes = 5;  // the codes 0..4 of the units table; 5 is its fallback

// Blanks and letter case aside, the channel's formula and the gas name one analyte when the
// gas is that formula or that analyte's CAS number.
bool NamesChannelAnalyte(std::string_view gas, std::string_view formula) {
    // The search goes on past an entry whose formula fits but whose CAS number does not, so a
    // formula listed more than once matches the CAS number of any of its entries.
    for (const AnalyteEntry& entry : AnalyteTable) {
        if (EqualIgnoringCase(entry.formula, formula) &&
            (EqualIgnoringCase(gas, entry.formula) || gas == entry.cas)) {
            return true;
        }
    }
    return false;
}

// A lone "?" counts as unknown, just as no text does.
bool Known(std::string_view text) {
    return !text.empty() && text != "?";
}

}  // namespace

void ApplyReference(const ReferenceGas& reference, CalibrationRow& row) {
    row.gas = reference.gas;
    row.gasConcentration = reference.concentration;
    row.gasUnits = reference.units;
    row.cylinder = reference.cylinder;
    row.certificate = reference.certificate;
    row.cylinderExpires = reference.expires;
    row.technician = reference.technician;
}

void ApplyChannel(const SensorRange& channel, CalibrationRow& row) {
    // A filled rangeHigh marks a row that already has its range, which is kept. Written as !(span
    // > 0), the test would turn away a NaN span as well as zero.
    if (!row.rangeHigh.empty() || !(channel.Span() > 0)) {
        return;
    }
    row.analyte = channel.analyte;
    row.units = channel.units;
    row.rangeLow = ReadingValueText(channel.low);
    row.rangeHigh = ReadingValueText(channel.high);
}

std::optional<int> NamedAnalyte(std::string_view gas) {
    const std::string_view text = TrimBlanks(gas);
    // The code is the entry's index in the table, and the first match wins.
    for (int code = 0; code < kAnalyteCount; ++code) {
        const AnalyteEntry& entry = AnalyteTable[static_cast<size_t>(code)];
        if (EqualIgnoringCase(text, entry.formula) || text == entry.cas) {
            return code;
        }
    }
    return std::nullopt;
}

std::optional<std::string> UnitDisplayText(std::string_view text) {
    for (int code = 0; code < kUnitCodes; ++code) {
        if (text == UnitCodeName(code) || text == UnitText(code)) {
            return std::string(UnitText(code));
        }
    }
    return std::nullopt;
}

std::vector<ReferenceWarning> CheckReference(const ReferenceGas& reference,
                                             const SensorRange& channel,
                                             std::string_view pointValue, double tolerancePercent,
                                             int64_t now) {
    std::vector<ReferenceWarning> warnings;
    // A cylinder is good through its expiry day.
    if (reference.expires && *reference.expires + kSecondsPerDay <= now) {
        warnings.push_back(ReferenceWarning::Expired);
    }
    const std::string_view gas = TrimBlanks(reference.gas);
    // A gas text that names no analyte of the table raises no doubt. The optional is tested for
    // presence, so code 0 counts as named.
    if (Known(channel.analyte) && NamedAnalyte(gas) && !NamesChannelAnalyte(gas, channel.analyte)) {
        warnings.push_back(ReferenceWarning::OtherAnalyte);
    }
    const bool unitsKnown = Known(channel.units) && !reference.units.empty();
    if (unitsKnown && reference.units != channel.units) {
        warnings.push_back(ReferenceWarning::OtherUnits);
        return warnings;  // values in other units say nothing about each other
    }
    const auto value = WholeDecimalText(pointValue);
    const auto concentration = WholeDecimalText(reference.concentration);
    // With a span of 50, a point of 21 against a cylinder of 20 is off by 1 / 50 * 100 = 2 %: a
    // warning at a tolerance of 1, none at 2. The span test also guards the division.
    if (unitsKnown && value && concentration && channel.Span() > 0 &&
        std::abs(*value - *concentration) / channel.Span() * kPercent > tolerancePercent) {
        warnings.push_back(ReferenceWarning::OtherValue);
    }
    return warnings;
}

std::string ReferenceWarningsText(std::span<const ReferenceWarning> warnings) {
    std::string text;
    for (const ReferenceWarning warning : warnings) {
        StringId id = StringId::kReferenceExpired;
        switch (warning) {
            case ReferenceWarning::Expired:
                break;
            case ReferenceWarning::OtherAnalyte:
                id = StringId::kReferenceOtherAnalyte;
                break;
            case ReferenceWarning::OtherUnits:
                id = StringId::kReferenceOtherUnits;
                break;
            case ReferenceWarning::OtherValue:
                id = StringId::kReferenceOtherValue;
                break;
        }
        // The break goes before each line but the first, so the text does not end in one.
        if (!text.empty()) {
            text += '\n';
        }
        text.append(StringText(id));
    }
    return text;
}
