#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "commissioning/device_write_rules.h"
#include "config/profile.h"
#include "device/device_data.h"
#include "domain/quantity.h"
#include "modbus/register_map.h"
#include "resources/string_ids.h"

// The rows of the device parameters grid: which group each belongs to, how its value is
// edited and shown, where it lives in the profile record and in the device block.
namespace device_rows {

inline constexpr int kRowCount = 24;
inline constexpr int kGroupCount = commissioning::kDeviceGroupCount;

enum class Editor {
    Header,   // group header: a check box in column 1
    Serial,   // digits, at most eight
    Date,     // "dd.MM.yyyy"
    List,     // one of the row's choices
    Address,  // digits, at most three
};

struct Row {
    StringId name;
    int group;  // 0..4 (A..E)
    Editor editor;
    int DeviceProfile::*field = nullptr;  // the profile value of a list or address row
    int word = -1;                        // the device block word it is written to
    int soundBit = -1;                    // the alarm bit of a sound row
};

std::span<const Row> Rows();
const Row& RowAt(int row);
// The group a header row heads, or nothing.
std::optional<int> GroupOfHeader(int row);

// The values of a list row's choices, in list order, and their texts.
std::vector<int> ChoiceValues(int row);
std::vector<std::string> ChoiceTexts(int row);
// The text a list or address row shows for a value, as written or as read.
std::string ValueText(int row, int64_t value);
// The days of a maintenance period: "%d дн." up to 29, else "%d мес." of whole months.
std::string MaintenanceText(int64_t days);

// The value of a list, sound or address row in the profile record, and setting it from the
// chosen entry of the row's list.
int ProfileValue(const DeviceProfile& device, int row);
// Whether the device block as read holds a row's profile value otherwise.
bool RowDiffers(const DeviceProfile& device, int row, const RawBlock& block);
void ChooseEntry(DeviceProfile& device, int row, int entry);

// What a number typed into a row may be: the serial number and the Modbus identifier; the
// other rows are chosen from lists.
std::optional<Quantity> RowQuantity(int row);

// What the grid asks to write, and the write set built from it by the shared write rules.
using WriteRequest = commissioning::DeviceWriteRequest;
using commissioning::BuildWriteSet;

// The write status item shown on a row, or nothing for rows without one.
std::optional<size_t> StatusItem(int row);

}  // namespace device_rows
