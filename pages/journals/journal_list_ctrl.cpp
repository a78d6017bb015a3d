/*
 * Lays out the journal grids, writes them as CSV and, for the channel grids, ties each row to an
 * entry of the index. AddRow stores the entry's position as the row's user data, which stays with
 * the row when sorting moves it. LastAddedRow relies on that link, so rows and index must grow and
 * be emptied together.
 */
#include "pages/journals/journal_list_ctrl.h"

#include <QStyle>

#include "domain/csv_text.h"
#include "domain/journal_texts.h"
#include "platform/utf8_text.h"
#include "resources/string_table.h"

namespace {

constexpr int kTimeWidth = 200;

}  // namespace

std::string JournalGridBase::CsvText(const std::optional<JournalPart>& part) const {
    ::CsvText csv;
    // Columns count from 1 here, so column 1 goes to slot 0; an events grid with columns 1 and 2
    // fills two slots. The same strings are reused for each line.
    std::vector<std::string> texts(static_cast<size_t>(ColumnCount() - 1));
    const auto addLine = [&](const auto& textOf) {
        for (int column = 1; column < ColumnCount(); ++column) {
            texts[static_cast<size_t>(column - 1)] = textOf(column).toStdString();
        }
        // These views point into texts, so they are made afresh after each refill and used before
        // the next one.
        const std::vector<std::string_view> fields(texts.begin(), texts.end());
        csv.AddLine(fields);
    };
    addLine([&](int column) {
        return column == kTimeColumn ? Utf8(JournalFileTimeTitle(part)) : ColumnTitle(column);
    });
    for (int row = 0; row < ItemCount(); ++row) {
        addLine([this, row](int column) { return ItemText(row, column); });
    }
    return csv.Text();
}

void JournalGridBase::BuildColumns(const std::vector<QString>& titles) {
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int rest = ClientWidth() - scrollBar - kTimeWidth;
    // The division drops the remainder: a client width of 1000 with a scroll bar of 20 leaves 780,
    // so eight channels get 97 pixels each and 4 stay unused.
    const int width = rest / static_cast<int>(titles.size());
    InsertColumn(Utf8(StringId::kColumnDateTime), kTimeWidth,
                 std::make_shared<GridColumnTraitText>());
    for (const QString& title : titles) {
        InsertColumn(title, width, std::make_shared<GridColumnTraitText>());
    }
    SetSortable(kTimeColumn, true);
    SetSelectionRefused(true);
    setEditTriggers(NoEditTriggers);
    SetEmptyText(Utf8(StringId::kJournalNotRead));
}

void JournalListCtrl::Build() {
    BuildColumns({Utf8(StringId::kColumnEvent)});
}

void MeJournalListCtrl::Build() {
    std::vector<QString> titles;
    for (uint32_t channel = 1; channel <= kJournalChannels; ++channel) {
        titles.push_back(Utf8(ChannelColumnTitle(channel)));
    }
    BuildColumns(titles);
}

void MeJournalListCtrl::Clear() {
    DeleteAllItems();
    index.clear();
}

int MeJournalListCtrl::LastAddedRow() const {
    if (index.empty()) {
        return -1;
    }
    const auto last = static_cast<intptr_t>(index.size() - 1);
    // The search starts at the bottom, where a row just appended is found at once unless sorting
    // has moved it.
    for (int row = ItemCount() - 1; row >= 0; --row) {
        if (ItemData(row) == last) {
            return row;
        }
    }
    return -1;
}

int MeJournalListCtrl::AddRow(const QString& timeText, IndexRecord entry) {
    const int row = InsertItem(ItemCount());
    SetItemText(row, kTimeColumn, timeText);
    // The size before push_back is the position the new entry will get, 0 for the first row.
    SetItemData(row, static_cast<intptr_t>(index.size()));
    index.push_back(entry);
    return row;
}
