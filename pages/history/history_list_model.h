#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The rows of one list of the service history, fetched a page at a time as the view reaches
// them, so that a list of a million rows opens as fast as a short one.
class HistoryListModel : public QAbstractTableModel {
public:
    struct Page {
        std::vector<QStringList> rows;
        std::optional<int64_t> lastId;  // the row id of the page's last row
    };
    // The page of rows below the row id (newest first), at most limit of them.
    using Fetch = std::function<Page(std::optional<int64_t> beforeId, int64_t limit)>;

    HistoryListModel(QStringList headers, QObject* parent);

    // Shows the rows fetch gives from the newest on; none without fetch.
    void Reset(Fetch fetch);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    const QStringList headers_;
    Fetch fetch_;
    std::vector<QStringList> rows_;
    std::optional<int64_t> lastId_;
    bool more_ = false;
};
