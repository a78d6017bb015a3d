/*
 * Feeds a table view with text rows that arrive in pages from a fetch function. Reset replaces
 * that function, drops the rows and pulls the first page; after that the view asks through
 * canFetchMore and fetchMore. lastId_ marks where the next page starts, and more_ tells whether to
 * ask at all.
 */
#include "pages/history/history_list_model.h"

namespace {

// Rows fetched at a time: a few screens, one indexed query.
constexpr int64_t kPageRows = 200;

}  // namespace

HistoryListModel::HistoryListModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)) {}

void HistoryListModel::Reset(Fetch fetch) {
    beginResetModel();
    fetch_ = std::move(fetch);
    rows_.clear();
    lastId_.reset();
    more_ = static_cast<bool>(fetch_);
    endResetModel();
    // The first page waits until the reset has ended, as Qt does not allow rows to be inserted
    // inside one.
    fetchMore({});
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistoryListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    const QStringList& row = rows_[static_cast<size_t>(index.row())];
    return index.column() < row.size() ? row[index.column()] : QVariant();
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= headers_.size()) {
        return {};
    }
    return headers_[section];
}

bool HistoryListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && more_;
}

void HistoryListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) {
        return;
    }
    Page page = fetch_(lastId_, kPageRows);
    // A full page means there may be more: 450 rows come as 200, 200 and 50, and the 50 ends it,
    // while 400 rows need a third, empty page.
    more_ = static_cast<int64_t>(page.rows.size()) == kPageRows;
    if (page.rows.empty()) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    // Qt wants the last row inclusive: 50 rows after 200 are rows 200 to 249.
    beginInsertRows({}, first, first + static_cast<int>(page.rows.size()) - 1);
    std::ranges::move(page.rows, std::back_inserter(rows_));
    lastId_ = page.lastId;
    endInsertRows();
}
