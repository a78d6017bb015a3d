/*
 * Provides the three-column grid that parameter pages build on: name, value to write, value read.
 * A finished edit is posted to the grid itself; OnMessage then takes the value into the serial or,
 * through OnValue, into the profile, and posts MSG_GRID_CHANGED to the page, which stores it.
 * Derived classes supply the rows and answer HeaderChecked, RowWritten and RowDiffers, from which
 * images, colours and fonts follow. NoteSent keeps a copy of what goes out, and ShowStatus
 * compares against it later.
 */
#include "pages/parameters/parameter_list_ctrl.h"

#include "pages/parameters/parameter_page.h"
#include "pages/parameters/parameter_values.h"
#include "platform/icons.h"
#include "platform/utf8_text.h"
#include "platform/window_handles.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"

const QColor ParameterListCtrl::kNotWrittenColour(200, 200, 200);
const QColor ParameterListCtrl::kDiffersColour(255, 236, 160);

ParameterListCtrl::ParameterListCtrl(QWidget* parent, WindowHandle page, ProfileRecord& edited)
    : GridListCtrl(parent), profile(edited), page_(page) {
    // The positions in this list are the image numbers 0 to 2 that SetRowImage receives for a
    // status.
    SetImageList({StatusImage(0), StatusImage(1), StatusImage(2)});
}

void ParameterListCtrl::BuildRows(std::span<const StringId> names) {
    // The last column takes the rounding remainder: a width of 400 gives 133, 133 and 134.
    const int third = ClientWidth() / 3;
    InsertColumn(Utf8(StringId::kColumnParameterName), third,
                 std::make_shared<GridColumnTraitImage>());
    // No trait for the whole column, because its editor differs by row and CellTrait looks it up
    // in rowTraits_.
    InsertColumn(Utf8(StringId::kColumnValueToWrite), third, nullptr);
    InsertColumn(Utf8(StringId::kColumnValueRead), ClientWidth() - 2 * third,
                 std::make_shared<GridColumnTraitText>());
    // Has to be sized before SetRowTrait, whose at() throws for a row beyond the end.
    rowTraits_.resize(names.size());
    for (int row = 0; row < static_cast<int>(names.size()); ++row) {
        InsertItem(row);
        SetText(row, kNameColumn, StringText(names[static_cast<size_t>(row)]));
    }
    ResetStatusImages();
}

void ParameterListCtrl::SetRowTrait(int row, std::shared_ptr<const GridColumnTrait> trait) {
    rowTraits_.at(static_cast<size_t>(row)) = std::move(trait);
}

void ParameterListCtrl::SetText(int row, int column, std::string_view text) {
    SetItemText(row, column, Utf8(text));
}

// Pads with zeros to kSerialDigits; a width of 6 would show 42 as 000042.
void ParameterListCtrl::ShowSerial() {
    SetItemText(kSerialRow, kWriteColumn,
                Utf8("%1").arg(serial, parameter_values::kSerialDigits, 10, QLatin1Char('0')));
}

void ParameterListCtrl::EmptyReadColumn() {
    for (int row = 0; row < ItemCount(); ++row) {
        SetItemText(row, kReadColumn, {});
    }
}

void ParameterListCtrl::ResetStatusImages() {
    for (int row = 0; row < ItemCount(); ++row) {
        SetRowImage(row, 0);
    }
}

// Keeps the texts and the serial as sent, so that edits made while the write runs can be told
// apart from what was written.
void ParameterListCtrl::NoteSent() {
    sentTexts_.clear();
    for (int row = 0; row < ItemCount(); ++row) {
        sentTexts_.push_back(ItemText(row, kWriteColumn));
    }
    sentSerial_ = serial;
}

void ParameterListCtrl::ShowStatus(int row, WriteStatus status) {
    const auto index = static_cast<size_t>(row);
    // A cell changed since sending holds a value that was not written, so it gets no written mark.
    // Before the first NoteSent the list is empty and the status passes unchanged.
    if (status == WriteStatus::Written && index < sentTexts_.size() &&
        sentTexts_[index] != ItemText(row, kWriteColumn)) {
        status = WriteStatus::NotAttempted;
    }
    const int value = static_cast<int>(status);
    // Statuses other than 1 and 2 have no image of their own and show image 0.
    SetRowImage(row, value == 1 || value == 2 ? value : 0);
}

void ParameterListCtrl::SetRowImage(int row, int image) {
    // A header row keeps its check box whatever image is asked for, so callers may loop over all
    // rows.
    if (const auto checked = HeaderChecked(row)) {
        image = CheckBoxImage(*checked);
    }
    SetCellImage(row, kNameColumn, image);
}

std::shared_ptr<const GridColumnTrait> ParameterListCtrl::SerialTrait() {
    return std::make_shared<GridColumnTraitNumber>(NumberKind::kWhole,
                                                   parameter_values::kSerialDigits);
}

std::shared_ptr<const GridColumnTrait> ParameterListCtrl::ListTrait(
    const std::vector<std::string>& texts) {
    QStringList items;
    for (const std::string& text : texts) {
        items << Utf8(text);
    }
    return std::make_shared<GridColumnTraitCombo>(items);
}

std::optional<QColor> ParameterListCtrl::OnCellBackground(int row, int column) const {
    // The two colours never compete, since each belongs to its own column. A header row is not
    // greyed even when its group is unchecked.
    if (column == kReadColumn && RowDiffers(row)) {
        return kDiffersColour;
    }
    if (column == kWriteColumn && !HeaderChecked(row).has_value() && !RowWritten(row)) {
        return kNotWrittenColour;
    }
    return std::nullopt;
}

std::optional<QFont> ParameterListCtrl::OnCellFont(int row, int column) const {
    if (column == kWriteColumn || (column == kNameColumn && HeaderChecked(row).has_value())) {
        QFont bold = font();
        bold.setBold(true);
        return bold;
    }
    return std::nullopt;
}

// Posts the change instead of applying it here, because OnMessage reads the new value from the
// cell's text. The index travels in lParam as the chosen entry or check box image.
bool ParameterListCtrl::OnEditComplete(int row, int column, const GridEditResult& result) {
    if (column == kNameColumn) {
        window_handles::Post(Handle(), MSG_GRID_CHECK, row, result.index);
    } else if (column == kWriteColumn) {
        if (const GridColumnTrait* trait = CellTrait(row, column); trait && trait->Number()) {
            ShowStatus(row, WriteStatus::NotAttempted);  // a refusal before is over
        }
        window_handles::Post(Handle(), MSG_GRID_VALUE, row, result.index);
    }
    return true;
}

// The row shows it failed; its value to write stays as it was.
void ParameterListCtrl::OnNumberRefused(int row, int /*column*/) {
    ShowStatus(row, WriteStatus::Failed);
}

const GridColumnTrait* ParameterListCtrl::CellTrait(int row, int column) const {
    if (column == kWriteColumn) {
        // A null result is normal for a row that was given no trait, such as a header, and also
        // covers a row out of range.
        return row >= 0 && row < static_cast<int>(rowTraits_.size())
                   ? rowTraits_[static_cast<size_t>(row)].get()
                   : nullptr;
    }
    return GridListCtrl::CellTrait(row, column);
}

// Handles the grid's own two posted messages and returns false for others.
bool ParameterListCtrl::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    const int row = static_cast<int>(wParam);
    if (message == MSG_GRID_VALUE) {
        if (row == kSerialRow) {
            // The grid took only a serial number within its quantity.
            serial = static_cast<int>(
                parameter_values::ParseInteger(ItemText(row, kWriteColumn).toStdString())
                    .value_or(serial));
            // Writes the number back in padded form, as the user may have typed it without leading
            // zeros.
            ShowSerial();
        } else {
            OnValue(row, static_cast<int>(lParam));
        }
        window_handles::Post(page_, MSG_GRID_CHANGED, row == kSerialRow ? 1 : 0, 0);
        return true;
    }
    if (message == MSG_GRID_CHECK) {
        OnCheck(row, static_cast<int>(lParam));
        return true;
    }
    return false;
}

void ParameterListCtrl::OnCheck(int row, int image) {
    // A value row has a status image in this column and no flag to set, so it is ignored.
    if (!HeaderChecked(row).has_value()) {
        return;
    }
    SetHeaderChecked(row, image == CheckBoxImage(true));
    // The group's rows turn grey or lose the grey with the flag, so the whole grid is repainted
    // and not just this cell.
    viewport()->update();
    window_handles::Post(page_, MSG_GRID_CHANGED, 0, 0);
}
