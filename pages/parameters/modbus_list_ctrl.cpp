/*
 * Maps the rows of the device_rows table onto the grid and moves values between cells, profile and
 * device data. Build gives each row an editor, FillWriteColumn shows the profile, and OnValue and
 * SetHeaderChecked put edits back into it. FillReadColumn keeps the data read and sets
 * deviceDataRead, on which the difference marks, the write permission and the write set depend.
 * ClearReadColumn drops that flag, so a write set has to be built before the column is cleared for
 * the next request.
 */
#include "pages/parameters/modbus_list_ctrl.h"

#include <QDate>

#include "device/raw_bytes.h"
#include "domain/date_time.h"
#include "pages/parameters/device_rows.h"
#include "pages/parameters/parameter_values.h"
#include "platform/grid_column_trait.h"
#include "platform/utf8_text.h"
#include "resources/string_table.h"

namespace {

using device_rows::Editor;

// These numbers are positions in device_rows::Rows(), so a row inserted above one of them in that
// table shifts it here too.
constexpr int kVerificationRow = 2;
constexpr int kLastMaintenanceRow = 4;
constexpr int kAddressRow = 22;
constexpr int kAddressDigits = 3;

std::string DateText(uint32_t seconds) {
    return FormatSeconds(seconds, "%d.%m.%Y");
}

}  // namespace

ModbusListCtrl::ModbusListCtrl(QWidget* parent, WindowHandle page, ProfileRecord& edited)
    : ParameterListCtrl(parent, page, edited) {}

void ModbusListCtrl::Build() {
    std::vector<StringId> names;
    for (const device_rows::Row& row : device_rows::Rows()) {
        names.push_back(row.name);
    }
    BuildRows(names);
    for (int row = 0; row < device_rows::kRowCount; ++row) {
        switch (device_rows::RowAt(row).editor) {
            case Editor::Serial:
                SetRowTrait(row, SerialTrait());
                break;
            case Editor::Address:
                SetRowTrait(row, std::make_shared<GridColumnTraitNumber>(NumberKind::kWhole,
                                                                         kAddressDigits));
                break;
            case Editor::Date:
                SetRowTrait(row, std::make_shared<GridColumnTraitDate>());
                break;
            case Editor::List:
                SetRowTrait(row, ListTrait(device_rows::ChoiceTexts(row)));
                break;
            // A header row gets no trait; its check box is drawn as an image in the name column.
            case Editor::Header:
                break;
        }
    }
    // The text uses the date trait's own format. Neither date is taken from the profile, so
    // FillWriteColumn skips them and a typed date survives a profile reload.
    const QString today = QDate::currentDate().toString(Utf8(GridColumnTraitDate::kFormat));
    SetItemText(kVerificationRow, kWriteColumn, today);
    SetItemText(kLastMaintenanceRow, kWriteColumn, today);
}

void ModbusListCtrl::FillWriteColumn() {
    for (int row = 0; row < device_rows::kRowCount; ++row) {
        const device_rows::Row& layout = device_rows::RowAt(row);
        if (layout.editor == Editor::List || layout.editor == Editor::Address) {
            const int value = device_rows::ProfileValue(profile.device, row);
            SetText(row, kWriteColumn, device_rows::ValueText(row, value));
        }
    }
    ShowSerial();
    // Also redraws the header check boxes, whose flags may have changed with the profile.
    ResetStatusImages();
}

void ModbusListCtrl::FillReadColumn(const DeviceData& read) {
    // Has to come first, as it drops the deviceDataRead flag that is set below.
    ClearReadColumn();
    deviceData = read;
    deviceDataRead = true;
    // Each part of the data has its own valid flag, so the serial number or the verification date
    // can appear even when the device block did not arrive.
    if (read.serialNumberValid) {
        SetText(kSerialRow, kReadColumn, read.serialNumber);
    }
    if (read.verificationDateValid) {
        SetText(kVerificationRow, kReadColumn, DateText(read.verificationDate));
    }
    if (!read.deviceBlockValid) {
        return;
    }
    for (int row = 0; row < device_rows::kRowCount; ++row) {
        const device_rows::Row& layout = device_rows::RowAt(row);
        // A negative word marks a row with no place in the device block; cast to size_t it would
        // become a huge index.
        if (layout.word < 0) {
            continue;
        }
        uint32_t value = DeviceBlockWord(read.deviceBlock, static_cast<size_t>(layout.word));
        // This word counts seconds, so it is shown as a date and not passed to ValueText.
        if (row == kLastMaintenanceRow) {
            SetText(row, kReadColumn, DateText(value));
            continue;
        }
        if (layout.soundBit >= 0) {
            // Several rows can share one word and take a bit each: a word of 6 (binary 110) gives
            // 1 for soundBit 1 and 0 for soundBit 0.
            value = (value >> layout.soundBit) & 1;
        }
        SetText(row, kReadColumn, device_rows::ValueText(row, value));
    }
}

void ModbusListCtrl::ClearReadColumn() {
    deviceDataRead = false;
    EmptyReadColumn();
}

void ModbusListCtrl::ShowWriteStatus(const WriteStatusTable& status) {
    for (int row = 0; row < device_rows::kRowCount; ++row) {
        const auto item = device_rows::StatusItem(row);
        if (!item) {
            continue;
        }
        // The device block has a single status for all its rows. Without this test, rows of an
        // unchecked group would be marked written along with the checked ones.
        const bool groupChecked = RowWritten(row);
        ShowStatus(row, *item == kDeviceBlockItem && !groupChecked ? WriteStatus::NotAttempted
                                                                   : status[*item]);
    }
}

bool ModbusListCtrl::ParametersWritable() const {
    return deviceDataRead && deviceData.deviceBlockValid && commissioning::AnyDeviceGroup(profile);
}

std::optional<DeviceWriteSet> ModbusListCtrl::BuildWriteSet() const {
    const std::string verification = ItemText(kVerificationRow, kWriteColumn).toStdString();
    const std::string maintenance = ItemText(kLastMaintenanceRow, kWriteColumn).toStdString();
    // Journals can be cleared and the clock set without a read. A default set, unlike nullopt,
    // lets StartWrite go on and add those two options.
    if (!deviceDataRead) {
        return DeviceWriteSet{};
    }
    return device_rows::BuildWriteSet({profile, serial, verification, maintenance}, deviceData);
}

// The base class tells header rows from value rows by this result: nullopt means no check box,
// while false means an unchecked one.
std::optional<bool> ModbusListCtrl::HeaderChecked(int row) const {
    if (const auto group = device_rows::GroupOfHeader(row)) {
        return commissioning::DeviceGroupFlag(profile, *group);
    }
    return std::nullopt;
}

void ModbusListCtrl::SetHeaderChecked(int row, bool checked) {
    if (const auto group = device_rows::GroupOfHeader(row)) {
        // DeviceGroupFlag returns a reference here, so the assignment changes the profile itself.
        commissioning::DeviceGroupFlag(profile, *group) = checked;
    }
}

bool ModbusListCtrl::RowWritten(int row) const {
    return commissioning::DeviceGroupFlag(profile, device_rows::RowAt(row).group);
}

void ModbusListCtrl::OnValue(int row, int entry) {
    // The address is typed, so it is parsed from the cell text, and the old one stays if parsing
    // fails. Other rows pass on the index of the chosen entry.
    if (row == kAddressRow) {
        // The grid took only an address within its quantity.
        profile.device.modbusAddr = static_cast<int>(
            parameter_values::ParseInteger(ItemText(row, kWriteColumn).toStdString())
                .value_or(profile.device.modbusAddr));
    } else {
        device_rows::ChooseEntry(profile.device, row, entry);
    }
}

std::optional<Quantity> ModbusListCtrl::CellQuantity(int row, int column) const {
    return column == kWriteColumn ? device_rows::RowQuantity(row) : std::nullopt;
}

// Without a valid device block there is nothing to compare, so no row counts as different.
bool ModbusListCtrl::RowDiffers(int row) const {
    return deviceDataRead && deviceData.deviceBlockValid &&
           device_rows::RowDiffers(profile.device, row, deviceData.deviceBlock);
}
