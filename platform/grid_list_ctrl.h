#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QTableView>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "device/message_poster.h"
#include "domain/quantity.h"
#include "platform/grid_column_trait.h"
#include "platform/grid_model.h"

// The report grid under every table of the tool: a hidden label column 0 and visible
// columns numbered from 1, each with a trait that decides how its cells are edited; cell
// texts, images of the grid's image list and per-row user data; an empty-list text while
// there are no rows; sorting by cell text on the columns that allow it; optional refusal of
// selection. Derived grids style cells and take edits through the three hooks, and may
// receive posted messages through their own window handle.
class GridListCtrl : public QTableView, public GridCellLook {
public:
    explicit GridListCtrl(QWidget* parent = nullptr);
    ~GridListCtrl() override;

    WindowHandle Handle() const { return handle_; }

    // Appends a column; its index (the first visible column is 1).
    int InsertColumn(const QString& title, int width, std::shared_ptr<const GridColumnTrait> trait);
    int ColumnCount() const;
    void SetColumnTitle(int column, const QString& title);
    QString ColumnTitle(int column) const;
    // The width the columns may share: inside the frame, without a vertical scroll bar.
    int ClientWidth() const;

    // Images are shown by index; the kit's two check-box images follow the grid's own.
    void SetImageList(std::vector<QPixmap> images);
    int CheckBoxImage(bool checked) const;
    bool IsCheckBoxImage(int image) const;
    QPixmap ImageAt(int image) const override;

    int InsertItem(int row, const QString& label = {});
    void DeleteAllItems();
    int ItemCount() const;
    void SetItemText(int row, int column, const QString& text);
    QString ItemText(int row, int column) const;
    void SetCellImage(int row, int column, int image);
    int CellImage(int row, int column) const;
    void SetItemData(int row, intptr_t value);
    intptr_t ItemData(int row) const;

    void SetEmptyText(const QString& text);
    QString EmptyText() const { return emptyText_; }

    // A click on the header of a sortable column sorts by its texts: ascending first, each
    // further click on the same column the other way.
    void SetSortable(int column, bool sortable);
    void SortBy(int column);
    // Rows appended to a sorted grid from firstAdded on take their places in its order.
    void SortAddedRows(int firstAdded);
    int SortColumn() const { return sortColumn_; }  // -1: not sorted
    bool SortAscending() const { return sortAscending_; }

    void SetSelectionRefused(bool refused);

    // While drawing is suspended, rows are added without a redraw or a signal each.
    void SetRedraw(bool redraw);

    // Opens the cell's editor, as a click on the cell does.
    void EditCell(int row, int column);
    // Ends an open editor as Enter does, so that what it holds is taken (or refused) before
    // anything else happens, and lets the grid's hooks and messages take the edit at once;
    // false when a number typed there was refused.
    bool CommitEdit();

    // Hooks called while drawing and editing.
    std::optional<QColor> OnCellBackground(int /*row*/, int /*column*/) const override {
        return std::nullopt;
    }
    std::optional<QFont> OnCellFont(int /*row*/, int /*column*/) const override {
        return std::nullopt;
    }
    // The editor's result (the text, the chosen list index or the new image index); true
    // accepts it into the cell.
    virtual bool OnEditComplete(int /*row*/, int /*column*/, const GridEditResult& /*result*/) {
        return true;
    }
    // A number typed into the cell was no number of its kind or outside the cell's quantity:
    // the cell keeps its text, and a message says what the cell expects.
    virtual void OnNumberRefused(int /*row*/, int /*column*/) {}
    // What a number typed into the cell may be; nothing when only its kind is checked.
    virtual std::optional<Quantity> CellQuantity(int /*row*/, int /*column*/) const {
        return std::nullopt;
    }
    // The trait of one cell; the column's by default.
    const GridColumnTrait* CellTrait(int row, int column) const override;

    // Messages posted to the grid's handle.
    virtual bool OnMessage(uint32_t /*message*/, intptr_t /*wParam*/, intptr_t /*lParam*/) {
        return false;
    }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnHeaderClicked(int column);

    GridModel* model_;
    WindowHandle handle_;
    std::vector<std::shared_ptr<const GridColumnTrait>> traits_;
    std::vector<bool> sortable_;
    std::vector<QPixmap> images_;
    QString emptyText_;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
    int redrawSuspended_ = 0;
};
