/*
 * Defines the rows of the sensor write grid and translates between them, the profile and the
 * instrument's data. ListTexts offers the choices, ChooseEntry and TypeValue store an edit in the
 * profile, and WriteText turns the stored value back into cell text. The position of a text in a
 * list is the value that gets stored, so the order of the texts must not change on its own.
 * ChannelTexts and RowOfSensorItem serve the other direction, placing the channel data read and
 * the write results on their rows.
 */
#include "pages/parameters/sensor_rows.h"

#include <algorithm>

#include "device/raw_bytes.h"
#include "domain/analyte_table.h"
#include "domain/sensor_type.h"
#include "domain/value_format.h"
#include "modbus/register_map.h"
#include "pages/parameters/parameter_values.h"
#include "resources/string_table.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace sensor_rows {
namespace {

using enum StringId;
using enum Editor;

// Indexed by row number, so the order must agree with the row constants used throughout; each
// entry's editor decides which editor Build installs and how OnValue stores an edit.
constexpr Row kRows[kRowCount] = {
    {kRowSensorParameters, Header},
    {kRowSerialNumber, Serial},
    {kRowManufactureDate, Date},
    {kRowCalibrationDate, Date},
    {kRowAnalyteCode, List},
    {kRowRangeNumber, List},
    {kRowUnits, List},
    {kRowHighLimit, Number},
    {kRowLowLimit, Number},
    {kRowManufacturer, Text},
    {kRowChannelParameters, Header},
    {kRowChannelPolling, List},
    {kRowAutocalibration, List},
    {kRowPollType, List},
    {kRowDisplayUnits, List},
    {kRowUpperThreshold1, Number},
    {kRowUpperThreshold2, Number},
    {kRowLowerThreshold1, Number},
    {kRowLowerThreshold2, Number},
};

constexpr int kUnitChoices = 5;  // unit codes 0..4

using commissioning::AnalyteOf;
using commissioning::DisplayUnitCode;
using commissioning::kRangeLimit;
using commissioning::kResetThreshold;
using commissioning::RangeOf;
using commissioning::ThresholdField;

// The entry texts of the two-choice rows: the value 0 first.
constexpr StringId kEnabledTexts[] = {StringId::kPollingForbidden, StringId::kPollingAllowed};
constexpr StringId kPollTexts[] = {StringId::kPollEconomy, StringId::kPollStandard};

// Rows other than the first two get the poll texts, so callers must pass only two-choice rows.
std::span<const StringId> TwoChoices(int row) {
    switch (row) {
        case kEnabledRow:
            return kEnabledTexts;
        case kAutocalibrationRow:
            return parameter_values::kAutocalibrationTexts;
        default:
            return kPollTexts;
    }
}

// Zero, negative values and NaN all fail the comparison and read as not set.
std::string ThresholdText(float value) {
    return value > 0 ? FormatValue(value) : std::string(StringText(kNotSet));
}

// Clears what belongs to a particular analyte and range. The unit codes become -1, which lies
// outside the list's 0..4 and so cannot be confused with a chosen unit; the limits and thresholds
// get their own reserved values.
void ResetToDefaults(SensorProfile& profile) {
    profile.utCode = -1;
    profile.printCode = -1;
    profile.ch = kRangeLimit;
    profile.cl = kRangeLimit;
    for (int index = 0; index < kThresholds; ++index) {
        ThresholdField(profile, index) = kResetThreshold;
    }
}

// Turns -1 for no selection, or an entry past the end, into the first entry: of 5 units, entry 4
// stays 4 and entry 5 becomes 0.
int EntryOrZero(int entry, int count) {
    return entry >= 0 && entry < count ? entry : 0;
}

}  // namespace

// A row outside the table yields the nearest end, so -1 gives the first header and a row past the
// end gives the last threshold.
const Row& RowAt(int row) {
    return kRows[std::clamp(row, 0, kRowCount - 1)];
}

// The sensor header itself counts as part of the group; the channel header is the first row
// outside it.
bool InSensorGroup(int row) {
    return row < kChannelHeaderRow;
}

// The analyte matters only for the range row; other rows ignore it, and a row without a list gives
// an empty vector.
std::vector<std::string> ListTexts(int row, int analyte) {
    std::vector<std::string> texts;
    switch (row) {
        case kAnalyteRow:
            for (int code = 0; code < kAnalyteCount; ++code) {
                texts.push_back(std::string(AnalyteFormula(code)) + " (" +
                                std::string(AnalyteCas(code)) + ")");
            }
            break;
        case kRangeRow: {
            const int count =
                AnalyteTable[static_cast<size_t>(std::clamp(analyte, 0, kAnalyteCount - 1))]
                    .rangeCount;
            for (int range = 0; range < count; ++range) {
                texts.emplace_back(RangeCode(analyte, range));
            }
            break;
        }
        case kUnitRow:
        case kDisplayUnitRow:
            for (int unit = 0; unit < kUnitChoices; ++unit) {
                texts.emplace_back(UnitText(unit));
            }
            break;
        case kEnabledRow:
        case kAutocalibrationRow:
        case kPollTypeRow:
            texts = StringTexts(TwoChoices(row));
            break;
        default:
            break;
    }
    return texts;
}

std::string WriteText(const SensorProfile& profile, int row) {
    switch (row) {
        case kAnalyteRow:
            // Taken from the list itself, so the cell holds exactly the text of the entry it
            // stands for.
            return ListTexts(kAnalyteRow, 0)[static_cast<size_t>(AnalyteOf(profile))];
        case kRangeRow:
            return std::string(RangeCode(AnalyteOf(profile), profile.rangeIndex));
        case kUnitRow:
            return std::string(UnitText(UnitCode(profile)));
        // The limits as they go to the sensor, with the one decimal it keeps: a range's own
        // limit with two (0.85) is shown as it will be written.
        case kHighLimitRow:
            return FormatFixed(HighLimit(profile), 1);
        case kLowLimitRow:
            return FormatFixed(LowLimit(profile), 1);
        case kManufacturerRow:
            return profile.manufacturer;
        case kEnabledRow:
            // Any non-zero value counts as 1, which keeps the index inside the two-entry table;
            // the next two rows do the same.
            return std::string(StringText(kEnabledTexts[profile.enabled != 0 ? 1 : 0]));
        case kAutocalibrationRow:
            return std::string(
                StringText(parameter_values::kAutocalibrationTexts[profile.autoc != 0 ? 1 : 0]));
        case kPollTypeRow:
            return std::string(StringText(kPollTexts[profile.fast != 0 ? 1 : 0]));
        case kDisplayUnitRow:
            return std::string(UnitText(DisplayUnitCode(profile)));
        default:
            if (row >= kFirstThresholdRow && row < kRowCount) {
                return ThresholdText(Threshold(profile, row - kFirstThresholdRow));
            }
            return {};
    }
}

void ChooseEntry(SensorProfile& profile, int row, int entry) {
    switch (row) {
        case kAnalyteRow:
            profile.casIndex = EntryOrZero(entry, kAnalyteCount);
            // An analyte with several ranges starts at its second one, a single-range analyte at
            // index 0: a rangeCount of 3 gives 1, a rangeCount of 1 gives 0.
            profile.rangeIndex =
                AnalyteTable[static_cast<size_t>(profile.casIndex)].rangeCount > 1 ? 1 : 0;
            ResetToDefaults(profile);
            break;
        case kRangeRow:
            profile.rangeIndex = EntryOrZero(
                entry, AnalyteTable[static_cast<size_t>(AnalyteOf(profile))].rangeCount);
            // Units, limits and thresholds were set for the previous range, so they are dropped
            // here too. Polling, autocalibration, poll type and manufacturer are kept.
            ResetToDefaults(profile);
            break;
        case kUnitRow:
            profile.utCode = EntryOrZero(entry, kUnitChoices);
            break;
        case kDisplayUnitRow:
            profile.printCode = EntryOrZero(entry, kUnitChoices);
            break;
        case kEnabledRow:
            profile.enabled = EntryOrZero(entry, 2);
            break;
        case kAutocalibrationRow:
            profile.autoc = EntryOrZero(entry, 2);
            break;
        case kPollTypeRow:
            profile.fast = EntryOrZero(entry, 2);
            break;
        default:
            break;
    }
}

// Stores the manufacturer without surrounding blanks and treats all other texts as numbers; a row
// that is neither a limit nor a threshold changes nothing.
void TypeValue(SensorProfile& profile, int row, std::string_view text) {
    if (row == kManufacturerRow) {
        profile.manufacturer = std::string(TrimBlanks(text));
        return;
    }
    const float value = ParseFloatText(text);
    if (row == kHighLimitRow) {
        profile.ch = value;
    } else if (row == kLowLimitRow) {
        profile.cl = value;
    } else if (row >= kFirstThresholdRow && row < kRowCount) {
        ThresholdField(profile, row - kFirstThresholdRow) = value;
    }
}

std::optional<Quantity> RowQuantity(const SensorProfile& profile, int row) {
    switch (row) {
        case kSerialRow:
            return FixedQuantity(QuantityId::kSerialNumber);
        case kHighLimitRow:
            // Each limit is bounded by the other one's current value, so the quantity has to be
            // asked for anew after either is edited.
            return UpperLimitQuantity(LowLimit(profile));
        case kLowLimitRow:
            return LowerLimitQuantity(HighLimit(profile));
        default:
            if (row >= kFirstThresholdRow && row < kRowCount) {
                // The lower figure is never above zero, so a threshold of 0, shown as not set,
                // stays above it: a low limit of 5 gives 0, one of -40 gives -40.
                return ThresholdQuantity(std::min(0.0F, LowLimit(profile)), HighLimit(profile));
            }
            return std::nullopt;
    }
}

// The eight texts are in the order of the grid rows from kEnabledRow on, which FillChannelColumn
// relies on when it copies them by position. For a sensor that is not heated the poll type reads
// as standard, whatever the block holds.
std::array<std::string, 8> ChannelTexts(const RawBlock& block) {
    const bool heated = IsHeatedType(block[channel_block::kSensorType]);
    std::array<std::string, 8> texts{
        std::string(StringText(kEnabledTexts[block[channel_block::kPolling] != 0 ? 1 : 0])),
        std::string(StringText(parameter_values::kAutocalibrationTexts
                                   [block[channel_block::kAutoCalibration] != 0 ? 1 : 0])),
        std::string(
            StringText(kPollTexts[!heated || block[channel_block::kPollType] != 0 ? 1 : 0])),
        std::string(UnitText(block[channel_block::kDisplayUnits])),
    };
    for (size_t index = 0; index < kThresholds; ++index) {
        // The thresholds lie one after another, four bytes each, so index 2 starts 8 bytes after
        // the first. The absent mark is compared as raw bits, before the bytes are read as a
        // float.
        const size_t offset = channel_block::kUpperThreshold1 + 4 * index;
        texts[4 + index] = LoadLe32(block, offset) == kAbsentBits
                               ? std::string(StringText(kNotSet))
                               : FormatValue(LoadLeFloat(block, offset));
    }
    return texts;
}

std::optional<int> RowOfSensorItem(size_t item) {
    // The position is the item's number in the write status; -1 marks an item that has no row in
    // the grid, so ShowWriteStatus skips it.
    constexpr int kRowsOfItems[kSensorWriteItems] = {
        kSerialRow,      kProductionDateRow, kCalibrationDateRow, kAnalyteRow,
        kUnitRow,        kHighLimitRow,      kLowLimitRow,        -1,
        kManufacturerRow};
    // The bound is tested first, so an item number past the table is never used as an index.
    if (item >= kSensorWriteItems || kRowsOfItems[item] < 0) {
        return std::nullopt;
    }
    return kRowsOfItems[item];
}

}  // namespace sensor_rows
