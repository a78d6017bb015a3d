#include "pages/parameters/modbus_list_ctrl.h"

#include <QDate>

#include "device/raw_bytes.h"
#include "domain/date_time.h"
#include "pages/parameters/device_rows.h"
#include "pages/parameters/grid_messages.h"
#include "platform/icons.h"
#include "platform/window_handles.h"
#include "resources/string_table.h"

namespace {

using device_rows::Editor;

constexpr int kSerialRow = 1;
constexpr int kVerificationRow = 2;
constexpr int kLastMaintenanceRow = 4;
constexpr int kAddressRow = 22;
constexpr int kSerialDigits = 8;
constexpr int kAddressDigits = 3;
const QColor kNotWrittenColour(200, 200, 200);

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString SerialText(int serial) {
    return QStringLiteral("%1").arg(serial, kSerialDigits, 10, QLatin1Char('0'));
}

QString DateText(uint32_t seconds) {
    return Text(FormatSeconds(seconds, "%d.%m.%Y"));
}

std::shared_ptr<const GridColumnTrait> MakeRowTrait(int row) {
    switch (device_rows::RowAt(row).editor) {
        case Editor::Serial:
            return std::make_shared<GridColumnTraitEdit>(GridColumnTraitEdit::Digits(),
                                                         kSerialDigits);
        case Editor::Address:
            return std::make_shared<GridColumnTraitEdit>(GridColumnTraitEdit::Digits(),
                                                         kAddressDigits);
        case Editor::Date:
            return std::make_shared<GridColumnTraitDate>();
        case Editor::List: {
            QStringList items;
            for (const std::string& text : device_rows::ChoiceTexts(row)) {
                items << Text(text);
            }
            return std::make_shared<GridColumnTraitCombo>(items);
        }
        case Editor::Header:
            break;
    }
    return nullptr;
}

}  // namespace

ModbusListCtrl::ModbusListCtrl(QWidget* parent, WindowHandle page)
    : GridListCtrl(parent), page_(page) {
    SetImageList({StatusImage(0), StatusImage(1), StatusImage(2)});
    for (int row = 0; row < device_rows::kRowCount; ++row) {
        rowTraits_.push_back(MakeRowTrait(row));
    }
}

void ModbusListCtrl::Build() {
    const int third = ClientWidth() / 3;
    InsertColumn(Text(StringText(StringId::kColumnParameterName)), third,
                 std::make_shared<GridColumnTraitImage>());
    InsertColumn(Text(StringText(StringId::kColumnValueToWrite)), third, nullptr);
    InsertColumn(Text(StringText(StringId::kColumnValueRead)), ClientWidth() - 2 * third,
                 std::make_shared<GridColumnTraitText>());
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    for (int row = 0; row < device_rows::kRowCount; ++row) {
        InsertItem(row);
        SetItemText(row, kNameColumn, Text(StringText(device_rows::RowAt(row).name)));
    }
    SetItemText(kVerificationRow, kWriteColumn, today);
    SetItemText(kLastMaintenanceRow, kWriteColumn, today);
    ResetStatusImages();
}

void ModbusListCtrl::FillWriteColumn() {
    for (int row = 0; row < device_rows::kRowCount; ++row) {
        const device_rows::Row& spec = device_rows::RowAt(row);
        if (spec.editor == Editor::List || spec.editor == Editor::Address) {
            const int value = device_rows::ProfileValue(profile.device, row);
            SetItemText(row, kWriteColumn, Text(device_rows::ValueText(row, value)));
        }
    }
    ShowSerial();
    ResetStatusImages();
}

void ModbusListCtrl::ShowSerial() {
    SetItemText(kSerialRow, kWriteColumn, SerialText(serial));
}

void ModbusListCtrl::FillReadColumn(const DeviceData& read) {
    deviceData = read;
    deviceDataRead = true;
    ClearReadColumn();
    deviceDataRead = true;
    if (read.serialNumberValid) {
        SetItemText(kSerialRow, kReadColumn, Text(read.serialNumber));
    }
    if (read.verificationDateValid) {
        SetItemText(kVerificationRow, kReadColumn, DateText(read.verificationDate));
    }
    if (!read.deviceBlockValid) {
        return;
    }
    for (int row = 0; row < device_rows::kRowCount; ++row) {
        const device_rows::Row& spec = device_rows::RowAt(row);
        if (spec.word < 0) {
            continue;
        }
        uint32_t value = DeviceBlockWord(read.deviceBlock, static_cast<size_t>(spec.word));
        if (row == kLastMaintenanceRow) {
            SetItemText(row, kReadColumn, DateText(value));
            continue;
        }
        if (spec.soundBit >= 0) {
            value = (value >> spec.soundBit) & 1;
        }
        SetItemText(row, kReadColumn, Text(device_rows::ValueText(row, value)));
    }
}

void ModbusListCtrl::ClearReadColumn() {
    deviceDataRead = false;
    for (int row = 0; row < device_rows::kRowCount; ++row) {
        SetItemText(row, kReadColumn, {});
    }
}

void ModbusListCtrl::ShowWriteStatus(const WriteStatusTable& status) {
    for (int row = 0; row < device_rows::kRowCount; ++row) {
        const auto item = device_rows::StatusItem(row);
        if (!item) {
            continue;
        }
        const bool groupChecked = device_rows::WriteFlag(profile, device_rows::RowAt(row).group);
        const int value =
            *item == kDeviceBlockItem && !groupChecked ? 0 : static_cast<int>(status[*item]);
        SetRowImage(row, value == 1 || value == 2 ? value : 0);
    }
}

void ModbusListCtrl::ResetStatusImages() {
    for (int row = 0; row < device_rows::kRowCount; ++row) {
        SetRowImage(row, 0);
    }
}

void ModbusListCtrl::SetRowImage(int row, int image) {
    if (const auto group = device_rows::GroupOfHeader(row)) {
        image = CheckBoxImage(device_rows::WriteFlag(profile, *group));
    }
    SetCellImage(row, kNameColumn, image);
}

bool ModbusListCtrl::AnyGroupChecked() const {
    for (int group = 0; group < device_rows::kGroupCount; ++group) {
        if (device_rows::WriteFlag(profile, group)) {
            return true;
        }
    }
    return false;
}

bool ModbusListCtrl::ParametersWritable() const {
    return deviceDataRead && deviceData.deviceBlockValid && AnyGroupChecked();
}

std::optional<DeviceWriteSet> ModbusListCtrl::BuildWriteSet() const {
    const std::string verification = ItemText(kVerificationRow, kWriteColumn).toStdString();
    const std::string maintenance = ItemText(kLastMaintenanceRow, kWriteColumn).toStdString();
    if (!deviceDataRead) {
        return DeviceWriteSet{};
    }
    return device_rows::BuildWriteSet({profile, serial, verification, maintenance}, deviceData);
}

std::optional<QColor> ModbusListCtrl::OnCellBackground(int row, int column) const {
    const device_rows::Row& spec = device_rows::RowAt(row);
    if (column == kWriteColumn && spec.editor != Editor::Header &&
        !device_rows::WriteFlag(profile, spec.group)) {
        return kNotWrittenColour;
    }
    return std::nullopt;
}

std::optional<QFont> ModbusListCtrl::OnCellFont(int row, int column) const {
    const bool header = device_rows::GroupOfHeader(row).has_value();
    if (column == kWriteColumn || (column == kNameColumn && header)) {
        QFont bold = font();
        bold.setBold(true);
        return bold;
    }
    return std::nullopt;
}

bool ModbusListCtrl::OnEditComplete(int row, int column, const GridEditResult& result) {
    if (column == kNameColumn) {
        window_handles::Post(Handle(), MSG_GRID_CHECK, row, result.index);
    } else if (column == kWriteColumn) {
        window_handles::Post(Handle(), MSG_GRID_VALUE, row, result.index);
    }
    return true;
}

const GridColumnTrait* ModbusListCtrl::CellTrait(int row, int column) const {
    if (column == kWriteColumn) {
        return row >= 0 && row < device_rows::kRowCount ? rowTraits_[static_cast<size_t>(row)].get()
                                                        : nullptr;
    }
    return GridListCtrl::CellTrait(row, column);
}

bool ModbusListCtrl::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message == MSG_GRID_VALUE) {
        OnValue(static_cast<int>(wParam), static_cast<int>(lParam));
        return true;
    }
    if (message == MSG_GRID_CHECK) {
        OnCheck(static_cast<int>(wParam), static_cast<int>(lParam));
        return true;
    }
    return false;
}

void ModbusListCtrl::OnValue(int row, int entry) {
    const std::string text = ItemText(row, kWriteColumn).toStdString();
    if (row == kSerialRow) {
        serial = device_rows::ParseSerial(text);
        ShowSerial();
    } else if (row == kAddressRow) {
        profile.device.modbusAddr = device_rows::ClampModbusAddress(text);
        SetItemText(row, kWriteColumn, QString::number(profile.device.modbusAddr));
    } else {
        device_rows::ChooseEntry(profile.device, row, entry);
    }
    window_handles::Post(page_, MSG_GRID_CHANGED, row == kSerialRow ? 1 : 0, 0);
}

void ModbusListCtrl::OnCheck(int row, int image) {
    const auto group = device_rows::GroupOfHeader(row);
    if (!group) {
        return;
    }
    device_rows::WriteFlag(profile, *group) = image == CheckBoxImage(true);
    viewport()->update();
    window_handles::Post(page_, MSG_GRID_CHANGED, 0, 0);
}
