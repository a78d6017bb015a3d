#pragma once

#include "pages/measurement/measurement_cells.h"
#include "platform/grid_list_ctrl.h"

// The channel table of the measurement page: number, analyte, reading (bold) and state of
// every channel, rows shaded for alarms and switched-off channels; while there is nothing to
// show, the empty-list text says why.
class MeasurementListCtrl : public GridListCtrl {
public:
    static constexpr int kNumberColumn = 1;
    static constexpr int kAnalyteColumn = 2;
    static constexpr int kReadingColumn = 3;
    static constexpr int kStateColumn = 4;

    explicit MeasurementListCtrl(QWidget* parent) : GridListCtrl(parent) {}

    void Setup();
    void Refresh(const MeasurementSnapshot& snapshot);

    std::optional<QColor> OnCellBackground(int row, int column) const override;
    std::optional<QFont> OnCellFont(int row, int column) const override;

private:
    void FillRows();

    DeviceData shown_;  // the snapshot the rows show
    QFont bold_;
};
