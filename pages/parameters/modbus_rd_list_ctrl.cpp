#include "pages/parameters/modbus_rd_list_ctrl.h"

#include "device/journal_ring.h"
#include "domain/date_time.h"
#include "resources/string_table.h"

namespace {

constexpr int kValueColumn = 2;
constexpr int kVersionRow = 1;
constexpr int kFirstJournalRow = 2;  // events, measurements, averages
constexpr int kJournals = 3;
constexpr int kClockRow = 5;

constexpr StringId kRows[] = {StringId::kRowDeviceParametersRead, StringId::kRowDeviceFirmware,
                              StringId::kRowEventRecords,         StringId::kRowMeasurementRecords,
                              StringId::kRowAveragingRecords,     StringId::kRowDeviceTime};

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void ModbusRdListCtrl::Build() {
    const int twoThirds = ClientWidth() * 2 / 3;
    InsertColumn(Text(StringText(StringId::kColumnParameterName)), twoThirds,
                 std::make_shared<GridColumnTraitText>());
    InsertColumn(Text(StringText(StringId::kColumnValue)), ClientWidth() - twoThirds,
                 std::make_shared<GridColumnTraitText>());
    for (int row = 0; row < static_cast<int>(std::size(kRows)); ++row) {
        InsertItem(row);
        SetItemText(row, 1, Text(StringText(kRows[row])));
    }
}

void ModbusRdListCtrl::Fill(const DeviceData& read) {
    Clear();
    if (read.versionTextValid) {
        SetItemText(kVersionRow, kValueColumn, Text(read.versionText));
    }
    if (read.journalDescriptorsValid) {
        for (int journal = 0; journal < kJournals; ++journal) {
            const auto* words = &read.journalDescriptors[static_cast<size_t>(3 * journal)];
            SetItemText(kFirstJournalRow + journal, kValueColumn,
                        QString::number(JournalRecordCount(words[0], words[1], words[2])));
        }
    }
    clock_ = read.clock;
    clockReadAt_ = read.clockReadAt;
    clockValid_ = read.clockValid;
}

void ModbusRdListCtrl::Clear() {
    clockValid_ = false;
    for (int row = 0; row < ItemCount(); ++row) {
        SetItemText(row, kValueColumn, {});
    }
}

void ModbusRdListCtrl::RefreshClock(uint32_t now) {
    const QString text = clockValid_
                             ? Text(FormatSeconds(int64_t{clock_} + (int64_t{now} - clockReadAt_),
                                                  "%d.%m.%y %H:%M:%S"))
                             : QString();
    SetItemText(kClockRow, kValueColumn, text);
}

std::optional<QFont> ModbusRdListCtrl::OnCellFont(int row, int column) const {
    if (row == 0 && column == 1) {
        QFont bold = font();
        bold.setBold(true);
        return bold;
    }
    return std::nullopt;
}
