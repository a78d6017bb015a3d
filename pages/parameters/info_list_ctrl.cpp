/*
 * Builds a two-column table with fixed names and replaceable values. BuildRows comes first,
 * because SetValue and Clear work on the rows it inserts.
 */
#include "pages/parameters/info_list_ctrl.h"

#include "pages/parameters/parameter_page.h"
#include "platform/utf8_text.h"
#include "resources/string_table.h"

void InfoListCtrl::BuildRows(std::span<const StringId> names) {
    // The value column takes the rest after rounding down: a width of 400 gives 266 and 134.
    const int twoThirds = ClientWidth() * 2 / 3;
    InsertColumn(Utf8(StringId::kColumnParameterName), twoThirds,
                 std::make_shared<GridColumnTraitText>());
    InsertColumn(Utf8(StringId::kColumnValue), ClientWidth() - twoThirds,
                 std::make_shared<GridColumnTraitText>());
    for (int row = 0; row < static_cast<int>(names.size()); ++row) {
        InsertItem(row);
        SetItemText(row, kNameColumn, Utf8(names[static_cast<size_t>(row)]));
    }
}

void InfoListCtrl::Clear() {
    // Only the value column is emptied, so the names stay and SetValue can fill the rows again.
    for (int row = 0; row < ItemCount(); ++row) {
        SetItemText(row, kValueColumn, {});
    }
}

void InfoListCtrl::SetValue(int row, std::string_view text) {
    SetItemText(row, kValueColumn, Utf8(text));
}

std::optional<QFont> InfoListCtrl::OnCellFont(int row, int column) const {
    if (row == 0 && column == kNameColumn) {
        QFont bold = font();
        bold.setBold(true);
        return bold;
    }
    return std::nullopt;
}
