/*
 * Stores the grid's rows and answers the view's questions about them: texts and images come from
 * the stored cells, while colours, fonts and editability are asked of the look at the moment of
 * drawing or editing. Every row holds one cell per title, which the cell accessors and the sort
 * rely on. Row and cell changes signal the views at once while bulkDepth_ is 0; inside BeginBulk
 * and EndBulk they stay silent, because one model reset spans them all.
 */
#include "platform/grid_model.h"

#include <algorithm>

// The look is only stored here, not called: it is the grid itself, which may still be under
// construction.
GridModel::GridModel(QObject* grid, const GridCellLook& look)
    : QAbstractTableModel(grid), look_(look) {}

// A cell has no children, so a valid parent gets 0, as Qt expects of a flat table.
int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!HasCell(index.row(), index.column())) {
        return {};
    }
    const int row = index.row();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return Text(row, column);
        case Qt::DecorationRole: {
            const int image = Image(row, column);
            // The look is not asked for an image when the cell has none (-1).
            return image < 0 ? QVariant() : QVariant(look_.ImageAt(image));
        }
        case Qt::BackgroundRole:
            if (const auto colour = look_.OnCellBackground(row, column)) {
                return *colour;
            }
            return {};
        case Qt::FontRole:
            if (const auto font = look_.OnCellFont(row, column)) {
                return *font;
            }
            return {};
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount()) {
        return titles_[static_cast<size_t>(section)];
    }
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell without a trait, or whose trait toggles a check box, stays selectable but gets no
    // editor.
    if (const GridColumnTrait* trait = look_.CellTrait(index.row(), index.column());
        trait != nullptr && !trait->TogglesCheckBox()) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

void GridModel::AddColumn(const QString& title) {
    const int column = columnCount();
    beginInsertColumns({}, column, column);
    titles_.push_back(title);
    // Existing rows grow by an empty cell, so that the new column can be indexed in them too.
    for (Row& row : rows_) {
        row.cells.emplace_back();
    }
    endInsertColumns();
}

// Unlike the cell setters this checks no range: column must already exist.
void GridModel::SetTitle(int column, const QString& title) {
    titles_[static_cast<size_t>(column)] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int GridModel::InsertRow(int row, const QString& label) {
    // Any row number is accepted and pulled into range: with 3 rows, -1 inserts at 0 and 99
    // appends at 3. Callers need the returned index to reach the new row.
    row = std::clamp(row, 0, rowCount());
    if (bulkDepth_ == 0) {
        beginInsertRows({}, row, row);
    }
    Row inserted;
    inserted.cells.resize(titles_.size());
    // Without columns there is no cell for the label, and it is dropped.
    if (!inserted.cells.empty()) {
        inserted.cells.front().text = label;
    }
    rows_.insert(rows_.begin() + row, std::move(inserted));
    if (bulkDepth_ == 0) {
        endInsertRows();
    }
    return row;
}

void GridModel::RemoveAll() {
    if (bulkDepth_ == 0) {
        beginResetModel();
    }
    rows_.clear();
    if (bulkDepth_ == 0) {
        endResetModel();
    }
}

bool GridModel::HasCell(int row, int column) const {
    return row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
}

// Outside the grid this refers to a lasting empty string. Otherwise the reference points into the
// stored cell, so it must not be kept across changes to the rows.
const QString& GridModel::Text(int row, int column) const {
    static const QString kNone;
    if (!HasCell(row, column)) {
        return kNone;
    }
    return rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)].text;
}

void GridModel::SetText(int row, int column, const QString& text) {
    if (HasCell(row, column)) {
        rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)].text = text;
        CellChanged(row, column);
    }
}

int GridModel::Image(int row, int column) const {
    if (!HasCell(row, column)) {
        return -1;
    }
    return rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)].image;
}

void GridModel::SetImage(int row, int column, int image) {
    if (HasCell(row, column)) {
        rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)].image = image;
        CellChanged(row, column);
    }
}

intptr_t GridModel::UserData(int row) const {
    return row >= 0 && row < rowCount() ? rows_[static_cast<size_t>(row)].userData : 0;
}

// No signal is sent, since data() does not show the user value under any role.
void GridModel::SetUserData(int row, intptr_t value) {
    if (row >= 0 && row < rowCount()) {
        rows_[static_cast<size_t>(row)].userData = value;
    }
}

void GridModel::SortByText(int column, bool ascending, int sortedRows) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    const auto column_index = static_cast<size_t>(column);
    const auto before = [column_index, ascending](const Row& a, const Row& b) {
        const int order = a.cells[column_index].text.compare(b.cells[column_index].text);
        // Equal texts come before each other in neither direction, so rows with the same text keep
        // their order both ways. Texts compare by character code, not as numbers: "10" sorts
        // before "9".
        return ascending ? order < 0 : order > 0;
    };
    // Within a bulk change the views learn of it when the change closes.
    if (bulkDepth_ == 0) {
        emit layoutAboutToBeChanged();
    }
    // With sortedRows 3 and the texts a, c, e, d, b, the tail is sorted to b, d and merged to a,
    // b, c, d, e. With 0 the tail is the whole list and the merge has nothing to do.
    const auto middle = rows_.begin() + std::clamp(sortedRows, 0, rowCount());
    std::stable_sort(middle, rows_.end(), before);
    std::inplace_merge(rows_.begin(), middle, rows_.end(), before);
    if (bulkDepth_ == 0) {
        emit layoutChanged();
    }
}

void GridModel::BeginBulk() {
    if (bulkDepth_++ == 0) {
        beginResetModel();
    }
}

void GridModel::EndBulk() {
    // Bulk changes nest, and only the outermost end closes the reset. An end without a begin
    // leaves the depth at 0.
    if (bulkDepth_ > 0 && --bulkDepth_ == 0) {
        endResetModel();
    }
}

void GridModel::CellChanged(int row, int column) {
    if (bulkDepth_ == 0) {
        const QModelIndex cell = index(row, column);
        emit dataChanged(cell, cell);
    }
}
