/*
 * Fills a fixed table of environment values from measurement snapshots. Setup must run before
 * Refresh, since it inserts the rows whose value cells Refresh writes. Refresh keeps the data it
 * displays in shown_, and the colour callback judges alarms from there, so text and shading come
 * from the same snapshot.
 */
#include "pages/measurement/measurement_envir_list_ctrl.h"

#include "pages/measurement/measurement_text.h"
#include "platform/utf8_text.h"

namespace {

constexpr int kNameWidth = 150;

// The order is the row order and must match the entries of EnvironmentCells, which Refresh takes
// by row number. Moving a heading also means changing Heading.
constexpr StringId kRowNames[kEnvironmentRows] = {
    StringId::kRowChamber,
    StringId::kRowChamberTemperature,
    StringId::kRowChamberHumidity,
    StringId::kRowBattery,
    StringId::kRowBatteryState,
    StringId::kRowBatteryVoltage,
    StringId::kRowBatteryTemperature1,
    StringId::kRowBatteryTemperature2,
};

bool Heading(int row) {
    return row == 0 || row == 3;
}

}  // namespace

void MeasurementEnvirListCtrl::Setup() {
    const auto text = std::make_shared<GridColumnTraitText>();
    InsertColumn(Utf8(StringId::kColumnEnvironmentParameter), kNameWidth, text);
    InsertColumn(Utf8(StringId::kColumnReading), ClientWidth() - kNameWidth, text);
    for (int row = 0; row < static_cast<int>(kEnvironmentRows); ++row) {
        InsertItem(row);
        SetItemText(row, kNameColumn, Utf8(kRowNames[row]));
    }
    SetSelectionRefused(true);
    bold_ = BoldOf(font());
}

void MeasurementEnvirListCtrl::Refresh(const MeasurementSnapshot& snapshot) {
    const bool shown = !LinkProblem(snapshot.linkState) && snapshot.data.environmentValid;
    const DeviceData before = shown_;
    // With a link problem or no valid environment data, default data takes the place of the old
    // values, so no alarm is judged from them.
    shown_ = shown ? snapshot.data : DeviceData{};
    const auto cells =
        shown ? EnvironmentCells(shown_) : std::array<std::string, kEnvironmentRows>{};
    for (int row = 0; row < static_cast<int>(kEnvironmentRows); ++row) {
        if (Heading(row)) {
            continue;
        }
        SetCellText(*this, row, kValueColumn, Utf8(cells[static_cast<size_t>(row)]));
        // A cell may turn red or back with the same text ("" before and after a link error).
        const auto at = static_cast<size_t>(row);
        if (EnvironmentAlarm(before, at) != EnvironmentAlarm(shown_, at)) {
            update(model()->index(row, kValueColumn));
        }
    }
}

// Only the value cells turn red.
std::optional<QColor> MeasurementEnvirListCtrl::OnCellBackground(int row, int column) const {
    // The row is checked before the cast, which would turn -1 into a huge index.
    if (column == kValueColumn && row >= 0 && EnvironmentAlarm(shown_, static_cast<size_t>(row))) {
        return kAlarmBackground;
    }
    return std::nullopt;
}

std::optional<QFont> MeasurementEnvirListCtrl::OnCellFont(int row, int column) const {
    if (Heading(row) && column == kNameColumn) {
        return bold_;
    }
    return std::nullopt;
}
