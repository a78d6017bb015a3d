/*
 * Describes the parameter grid as a table and answers questions about a row from it. A row ties a
 * name to a profile field, a device block word and, for sound rows, one bit of a shared value.
 * Lists come in two kinds: NumberValues gives entries that are themselves the values, IndexedTexts
 * gives texts whose position is the value. ChoiceValues and ChoiceTexts try the first and fall
 * back on the second, and ChooseEntry turns a chosen position back into a profile value through
 * ChoiceValues.
 */
#include "pages/parameters/device_rows.h"

#include <algorithm>

#include "domain/date_time.h"
#include "pages/parameters/parameter_values.h"
#include "resources/string_table.h"

namespace device_rows {
namespace {

using enum StringId;
using enum Editor;

// The position in this table is the row number used throughout, so inserting or moving a row also
// means updating kRowCount, kHeaderRows and the row constants below. A null field marks a row
// without a profile value here, a word of -1 one without a block word.
constexpr Row kRows[kRowCount] = {
    {kRowDeviceParameters, 0, Header},
    {kRowSerialNumber, 0, Serial},
    {kRowVerificationDate, 0, Date},
    {kRowMaintenancePeriod, 0, List, &DeviceProfile::maintenPeriod, kMaintenancePeriodWord},
    {kRowLastMaintenance, 0, Date, nullptr, kMaintenanceDateWord},
    {kRowPollingParameters, 1, Header},
    {kRowMeasurementMode, 1, List, &DeviceProfile::meMode, kMeasurementTypeWord},
    {kRowAutocalibration, 1, List, &DeviceProfile::autoc, kAutoCalibrationWord},
    {kRowStandardPeriod, 1, List, &DeviceProfile::mePeriod, kStandardPeriodWord},
    {kRowEconomyPeriod, 1, List, &DeviceProfile::mePeriodLong, kEconomyPeriodWord},
    {kRowStorePeriod, 1, List, &DeviceProfile::storePeriod, kSavePeriodWord},
    {kRowAveragingLength, 1, List, &DeviceProfile::averLength, kAveragingWord},
    {kRowAlarm, 2, Header},
    {kRowAlarmFaults, 2, List, &DeviceProfile::sound, kAlertBitsWord, 0},
    {kRowAlarmThresholds, 2, List, &DeviceProfile::sound, kAlertBitsWord, 1},
    {kRowAlarmLowBattery, 2, List, &DeviceProfile::sound, kAlertBitsWord, 2},
    {kRowLowBatteryLevel, 2, List, &DeviceProfile::lowBattery, kLowBatteryWord},
    {kRowDisplay, 3, Header},
    {kRowSleep, 3, List, &DeviceProfile::sleep, kSleepDelayWord},
    {kRowBrightness, 3, List, &DeviceProfile::brightness, kBrightnessWord},
    {kRowLowBatteryBrightness, 3, List, &DeviceProfile::lopoBrightness, kLowChargeBrightnessWord},
    {kRowPcLink, 4, Header},
    {kRowModbusId, 4, Address, &DeviceProfile::modbusAddr, kUnitAddressWord},
    {kRowLinkRate, 4, List, &DeviceProfile::modbusRate, kBaudRateWord},
};

// Entry n is the row that heads group n: row 12 heads group 2.
constexpr int kHeaderRows[kGroupCount] = {0, 5, 12, 17, 21};

constexpr int kSerialRow = 1;
constexpr int kVerificationRow = 2;
constexpr int kMaintenanceRow = 3;
constexpr int kMeasurementModeRow = 6;
constexpr int kAutocalibrationRow = 7;
constexpr int kSleepRow = 18;

// The entry texts of the two-choice rows: the value 0 first.
constexpr StringId kMeasurementTexts[] = {StringId::kMeasurementControlled,
                                          StringId::kMeasurementConstant};
constexpr StringId kSoundTexts[] = {StringId::kSoundOff, StringId::kSoundOn};

// Rows whose entry index is the value, with their texts.
std::vector<std::string> IndexedTexts(int row) {
    switch (row) {
        case kMeasurementModeRow:
            return StringTexts(kMeasurementTexts);
        case kAutocalibrationRow:
            return StringTexts(parameter_values::kAutocalibrationTexts);
        // Entry 0 is the text for never and entries 1 to 10 are minutes, so the position equals
        // the stored value.
        case kSleepRow: {
            std::vector<std::string> texts{std::string(StringText(StringId::kSleepNever))};
            for (int minutes = 1; minutes <= 10; ++minutes) {
                texts.push_back(std::to_string(minutes));
            }
            return texts;
        }
        default:
            if (RowAt(row).soundBit >= 0) {
                return StringTexts(kSoundTexts);
            }
            if (RowAt(row).word == kBrightnessWord || RowAt(row).word == kLowChargeBrightnessWord) {
                std::vector<std::string> texts;
                for (int level = 0; level <= 7; ++level) {
                    texts.push_back(std::to_string(level));
                }
                return texts;
            }
            // Nothing for number rows, which NumberValues serves, nor for header, serial, date and
            // address rows, which have no choices.
            return {};
    }
}

// Rows whose entries are numbers that are the values.
std::vector<int> NumberValues(int row) {
    switch (RowAt(row).word) {
        // Every value is in days: single days first, then 1 to 12 months as multiples of
        // kDaysPerMaintenanceMonth. MaintenanceText words both parts.
        case kMaintenancePeriodWord: {
            std::vector<int> days;
            for (uint32_t d = 1; d <= kLastMaintenanceDayCount; ++d) {
                days.push_back(static_cast<int>(d));
            }
            for (uint32_t months = 1; months <= 12; ++months) {
                days.push_back(static_cast<int>(months * kDaysPerMaintenanceMonth));
            }
            return days;
        }
        case kStandardPeriodWord:
            return {1, 2, 5, 10, 15, 20, 30};
        case kEconomyPeriodWord:
            return {10, 20, 30, 45, 60};
        case kSavePeriodWord:
            return {15, 30, 45, 60};
        case kAveragingWord:
            return {10, 15, 20, 25, 30};
        case kLowBatteryWord:
            return {5, 10, 15, 20, 25};
        case kBaudRateWord:
            return {9600, 19200, 38400, 115200};
        default:
            return {};
    }
}

}  // namespace

std::span<const Row> Rows() {
    return kRows;
}

const Row& RowAt(int row) {
    // Out-of-range rows are clamped: -1 reads as row 0, a header without field or word, and 24 as
    // row 23.
    return kRows[std::clamp(row, 0, kRowCount - 1)];
}

std::optional<int> GroupOfHeader(int row) {
    for (int group = 0; group < kGroupCount; ++group) {
        if (kHeaderRows[group] == row) {
            return group;
        }
    }
    return std::nullopt;
}

std::vector<int> ChoiceValues(int row) {
    const std::vector<int> numbers = NumberValues(row);
    if (!numbers.empty()) {
        return numbers;
    }
    // No numbers means the positions are the values: a sound row with two texts gives 0 and 1.
    std::vector<int> indexes(IndexedTexts(row).size());
    for (size_t i = 0; i < indexes.size(); ++i) {
        indexes[i] = static_cast<int>(i);
    }
    return indexes;
}

std::vector<std::string> ChoiceTexts(int row) {
    if (!NumberValues(row).empty()) {
        std::vector<std::string> texts;
        for (const int value : NumberValues(row)) {
            // Worded by ValueText, so an entry reads the same in the list as the value does in the
            // grid.
            texts.push_back(ValueText(row, value));
        }
        return texts;
    }
    return IndexedTexts(row);
}

std::string MaintenanceText(int64_t days) {
    const MaintenancePeriod period = MaintenancePeriodOf(static_cast<uint32_t>(days));
    return FillText(period.inMonths ? StringId::kPeriodMonths : StringId::kPeriodDays,
                    {period.count});
}

std::string ValueText(int row, int64_t value) {
    if (row == kMaintenanceRow) {
        return MaintenanceText(value);
    }
    if (row == kSleepRow && value <= 0) {
        return std::string(StringText(StringId::kSleepNever));
    }
    const std::vector<std::string> indexed = IndexedTexts(row);
    if (row == kMeasurementModeRow || row == kAutocalibrationRow || RowAt(row).soundBit >= 0) {
        // Any nonzero value takes the second text, so an unexpected 3 cannot index past the two
        // entries.
        return indexed[value != 0 ? 1 : 0];
    }
    return std::to_string(value);
}

int ProfileValue(const DeviceProfile& device, int row) {
    const Row& layout = RowAt(row);
    if (layout.field == nullptr) {
        return 0;
    }
    const int value = device.*layout.field;
    // The sound rows share one field: a value of 5 gives 1 for bit 0, 0 for bit 1 and 1 for bit 2.
    return layout.soundBit >= 0 ? (value >> layout.soundBit) & 1 : value;
}

bool RowDiffers(const DeviceProfile& device, int row, const RawBlock& block) {
    const Row& layout = RowAt(row);
    // Header, serial and date rows have no profile field to compare, so they never count as
    // different.
    if (layout.field == nullptr || layout.word < 0) {
        return false;
    }
    uint32_t held = DeviceBlockWord(block, static_cast<size_t>(layout.word));
    if (layout.soundBit >= 0) {
        // Only this row's bit is compared, so a change of one alarm does not mark the other sound
        // rows.
        held = (held >> layout.soundBit) & 1;
    }
    return held != static_cast<uint32_t>(ProfileValue(device, row));
}

void ChooseEntry(DeviceProfile& device, int row, int entry) {
    const Row& layout = RowAt(row);
    const std::vector<int> values = ChoiceValues(row);
    // An entry of -1 or past the end leaves the profile unchanged, as does an address row, whose
    // list is empty.
    if (layout.field == nullptr || entry < 0 || entry >= static_cast<int>(values.size())) {
        return;
    }
    const int value = values[static_cast<size_t>(entry)];
    if (layout.soundBit >= 0) {
        // Only one bit changes: with 5 stored, switching bit 1 on gives 7, and switching bit 0 off
        // gives 4.
        const int bit = 1 << layout.soundBit;
        device.sound = value != 0 ? (device.sound | bit) : (device.sound & ~bit);
    } else {
        device.*layout.field = value;
    }
}

std::optional<Quantity> RowQuantity(int row) {
    if (row == kSerialRow) {
        return FixedQuantity(QuantityId::kSerialNumber);
    }
    if (RowAt(row).editor == Address) {
        return FixedQuantity(QuantityId::kUnitAddress);
    }
    return std::nullopt;
}

std::optional<size_t> StatusItem(int row) {
    if (row == kSerialRow) {
        return kSerialNumberItem;
    }
    if (row == kVerificationRow) {
        return kVerificationDateItem;
    }
    // All rows with a block word share one status item, the last maintenance date included,
    // although it has no profile field.
    if (RowAt(row).word >= 0 && RowAt(row).editor != Header) {
        return kDeviceBlockItem;
    }
    return std::nullopt;
}

}  // namespace device_rows
