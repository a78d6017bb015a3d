#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/grid_column_trait.h"

// How the cells of a grid's rows look and whether they are edited: answered by the grid that
// shows them, which derived grids style.
class GridCellLook {
public:
    virtual QPixmap ImageAt(int image) const = 0;
    virtual std::optional<QColor> OnCellBackground(int row, int column) const = 0;
    virtual std::optional<QFont> OnCellFont(int row, int column) const = 0;
    virtual const GridColumnTrait* CellTrait(int row, int column) const = 0;

protected:
    ~GridCellLook() = default;
};

// The rows of a grid: per cell a text and an image index (-1: none), per row a user value.
// Column 0 is the grid's hidden label column. While a bulk change is open, rows come and
// go without a signal each and the views are told once when it closes.
class GridModel : public QAbstractTableModel {
public:
    // Owned by its grid as a child object; look is the grid.
    GridModel(QObject* grid, const GridCellLook& look);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void AddColumn(const QString& title);
    void SetTitle(int column, const QString& title);
    int InsertRow(int row, const QString& label);
    void RemoveAll();

    const QString& Text(int row, int column) const;
    void SetText(int row, int column, const QString& text);
    int Image(int row, int column) const;
    void SetImage(int row, int column, int image);
    intptr_t UserData(int row) const;
    void SetUserData(int row, intptr_t value);
    bool HasCell(int row, int column) const;

    // Stable sort of the rows by the texts of a column. The first sortedRows rows are in that
    // order already: the rows after them are sorted and merged in.
    void SortByText(int column, bool ascending, int sortedRows = 0);

    void BeginBulk();
    void EndBulk();

private:
    struct Cell {
        QString text;
        int image = -1;
    };
    struct Row {
        std::vector<Cell> cells;
        intptr_t userData = 0;
    };

    void CellChanged(int row, int column);

    const GridCellLook& look_;
    std::vector<QString> titles_;
    std::vector<Row> rows_;
    int bulkDepth_ = 0;
};
