/*
 * Shows one row per channel and colours it by channel state. Refresh first decides whether there
 * is anything to fill; if not, it empties the table and the stored data, else it stores the
 * snapshot and updates the rows from it. The colour callback reads the same stored data, so shown_
 * must change together with the rows. Setup has to come first, as it creates the columns.
 */
#include "pages/measurement/measurement_list_ctrl.h"

#include "pages/measurement/measurement_text.h"
#include "platform/utf8_text.h"

namespace {

constexpr int kNumberWidth = 50;
constexpr int kAnalyteWidth = 80;
constexpr int kReadingWidth = 200;

bool ShadesDiffer(const DeviceData& before, const DeviceData& after) {
    for (size_t channel = 0; channel < kMaxChannels; ++channel) {
        if (ChannelShade(before, channel) != ChannelShade(after, channel)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void MeasurementListCtrl::Setup() {
    using enum StringId;
    const int fixed = kNumberWidth + kAnalyteWidth + kReadingWidth;
    const auto text = std::make_shared<GridColumnTraitText>();
    InsertColumn(Utf8(kColumnChannelNumber), kNumberWidth, text);
    InsertColumn(Utf8(kColumnAnalyte), kAnalyteWidth, text);
    InsertColumn(Utf8(kColumnReading), kReadingWidth, text);
    InsertColumn(Utf8(kColumnChannelState), ClientWidth() - fixed, text);
    SetSelectionRefused(true);
    bold_ = BoldOf(font());
}

void MeasurementListCtrl::Refresh(const MeasurementSnapshot& snapshot) {
    const ChannelTableMode mode = ChannelTableModeOf(snapshot);
    if (const QString empty = Utf8(mode.emptyText); empty != EmptyText()) {
        SetEmptyText(empty);
    }
    if (!mode.fill) {
        // Old data must go with the rows, or the next fill would compare its shades with channels
        // no longer shown.
        shown_ = DeviceData{};
        DeleteAllItems();
        return;
    }
    // Compared before shown_ is overwritten, since the old shades are lost after that.
    const bool shadesChanged = ShadesDiffer(shown_, snapshot.data);
    shown_ = snapshot.data;
    FillRows();
    if (shadesChanged) {
        viewport()->update();  // whole rows change colour, not only the cells set
    }
}

void MeasurementListCtrl::FillRows() {
    const auto count = static_cast<int>(ShownChannels(shown_));
    // A changed count rebuilds the table: going from five channels to three deletes all five rows,
    // and the loop then inserts rows 0 to 2.
    if (count == 0 || ItemCount() != count) {
        DeleteAllItems();
    }
    for (int row = 0; row < count; ++row) {
        const auto channel = static_cast<size_t>(row);
        if (row >= ItemCount()) {
            InsertItem(row);
            SetItemText(row, kNumberColumn, QString::number(row + 1));
            SetItemText(row, kAnalyteColumn, Utf8(AnalyteCell(shown_, channel)));
        }
        SetCellText(*this, row, kReadingColumn, Utf8(ReadingCell(shown_, channel)));
        SetCellText(*this, row, kStateColumn, Utf8(StateCell(shown_, channel)));
        SetItemData(row, RowStatus(shown_, channel));
    }
}

std::optional<QColor> MeasurementListCtrl::OnCellBackground(int row, int /*column*/) const {
    // Rows outside the shown channels get no shade; the test also keeps a negative row from the
    // cast below.
    if (row < 0 || row >= static_cast<int>(ShownChannels(shown_))) {
        return std::nullopt;
    }
    switch (ChannelShade(shown_, static_cast<size_t>(row))) {
        case RowShade::Alarm:
            return kAlarmBackground;
        case RowShade::Off:
            return kOffBackground;
        case RowShade::Normal:
            break;
    }
    return std::nullopt;
}

std::optional<QFont> MeasurementListCtrl::OnCellFont(int /*row*/, int column) const {
    if (column == kReadingColumn) {
        return bold_;
    }
    return std::nullopt;
}
