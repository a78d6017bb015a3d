#pragma once

#include "pages/measurement/measurement_cells.h"
#include "platform/grid_list_ctrl.h"

// The environment table of the measurement page: the chamber's temperature and humidity and
// the battery's state, voltage and temperatures under two bold headings, the battery cells
// shaded when they need attention.
class MeasurementEnvirListCtrl : public GridListCtrl {
public:
    static constexpr int kNameColumn = 1;
    static constexpr int kValueColumn = 2;

    explicit MeasurementEnvirListCtrl(QWidget* parent) : GridListCtrl(parent) {}

    void Setup();
    void Refresh(const MeasurementSnapshot& snapshot);

    std::optional<QColor> OnCellBackground(int row, int column) const override;
    std::optional<QFont> OnCellFont(int row, int column) const override;

private:
    DeviceData shown_;  // the snapshot the values show
    QFont bold_;
};
