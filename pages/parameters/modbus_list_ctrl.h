#pragma once

#include <optional>

#include "config/profile.h"
#include "device/device_data.h"
#include "pages/parameters/parameter_list_ctrl.h"

// The write grid of the device parameters page: one row per device value in five groups
// whose header rows carry the group's check box. Column 2 holds the values to write (the
// device part of its own profile copy and the serial number), column 3 the values read.
class ModbusListCtrl : public ParameterListCtrl {
public:
    ModbusListCtrl(QWidget* parent, WindowHandle page, ProfileRecord& edited);

    // Columns and rows, sized to the grid's width; the two dates start at today.
    void Build();

    DeviceData deviceData;
    bool deviceDataRead = false;

    void FillWriteColumn() override;
    void FillReadColumn(const DeviceData& read);
    void ClearReadColumn();
    void ShowWriteStatus(const WriteStatusTable& status);

    // Read values to write over, and a group to write.
    bool ParametersWritable() const;
    // The write set of the checked groups; nothing when a date to write is no date.
    std::optional<DeviceWriteSet> BuildWriteSet() const;

protected:
    std::optional<bool> HeaderChecked(int row) const override;
    void SetHeaderChecked(int row, bool checked) override;
    bool RowWritten(int row) const override;
    void OnValue(int row, int entry) override;
    bool RowDiffers(int row) const override;
    std::optional<Quantity> CellQuantity(int row, int column) const override;
};
