#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "domain/journal_texts.h"
#include "platform/grid_list_ctrl.h"

// The grids of the journal pages: a "Дата/время" column of 200 pixels that sorts by its
// text (which orders by time), the columns of the journal sharing the rest of the width,
// rows that cannot be selected, and an empty-list text that tells how the read went.
class JournalGridBase : public GridListCtrl {
public:
    static constexpr int kTimeColumn = 1;

    explicit JournalGridBase(QWidget* parent) : GridListCtrl(parent) {}

    // The CSV file of the rows in the order shown: the column titles, then each row's texts;
    // the first title says how much of the journal the rows are when they are a part.
    std::string CsvText(const std::optional<JournalPart>& part = {}) const;

protected:
    // The time column, then columns of the titles sharing the width left.
    void BuildColumns(const std::vector<QString>& titles);
};

// The events grid: time and event text.
class JournalListCtrl : public JournalGridBase {
public:
    static constexpr int kEventColumn = 2;

    explicit JournalListCtrl(QWidget* parent) : JournalGridBase(parent) {}
    void Build();
};

// Where a row of a measurement or averaging grid came from: the time of its records and the
// position in the snapshot of the record that opened it.
struct IndexRecord {
    uint32_t time = 0;
    int64_t ordinal = 0;  // a journal may hold more records than 32 bits count
};

// The measurement and averaging grids: time and channels 1 to 8, one row per time. Each row's
// user data is the position of its entry in the index, which lists the rows in the order
// they were added, whatever the sorting.
class MeJournalListCtrl : public JournalGridBase {
public:
    explicit MeJournalListCtrl(QWidget* parent) : JournalGridBase(parent) {}
    void Build();

    static int ChannelColumn(size_t channel) { return kTimeColumn + 1 + static_cast<int>(channel); }

    // Deletes every row and empties the index.
    void Clear();
    // The row added last, wherever sorting moved it; -1 without rows.
    int LastAddedRow() const;
    // Appends a row with its index entry; the row.
    int AddRow(const QString& timeText, IndexRecord entry);

    std::vector<IndexRecord> index;
};
using AvJournalListCtrl = MeJournalListCtrl;
