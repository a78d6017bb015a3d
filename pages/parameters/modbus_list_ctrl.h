#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "config/profile.h"
#include "device/device_data.h"
#include "platform/grid_list_ctrl.h"

// The write grid of the device parameters page: one row per device value in five groups
// whose header rows carry the group's check box. Column 2 holds the values to write (the
// device part of its own profile copy and the serial number), column 3 the values read.
// Edits arrive as posted MSG_GRID_VALUE and MSG_GRID_CHECK; each updates the copy and
// tells the page by MSG_GRID_CHANGED.
class ModbusListCtrl : public GridListCtrl {
public:
    static constexpr int kNameColumn = 1;
    static constexpr int kWriteColumn = 2;
    static constexpr int kReadColumn = 3;

    ModbusListCtrl(QWidget* parent, WindowHandle page);

    // Columns and rows, sized to the grid's width; the two dates start at today.
    void Build();

    ProfileRecord profile;
    int serial = 0;
    DeviceData deviceData;
    bool deviceDataRead = false;

    // Column 2 from the profile copy and the serial; the dates keep their texts.
    void FillWriteColumn();
    void ShowSerial();
    void FillReadColumn(const DeviceData& read);
    void ClearReadColumn();
    void ShowWriteStatus(const WriteStatusTable& status);
    void ResetStatusImages();

    bool AnyGroupChecked() const;
    // Read values to write over, and a group to write.
    bool ParametersWritable() const;
    // The write set of the checked groups; nothing when a date to write is no date.
    std::optional<DeviceWriteSet> BuildWriteSet() const;

    std::optional<QColor> OnCellBackground(int row, int column) const override;
    std::optional<QFont> OnCellFont(int row, int column) const override;
    bool OnEditComplete(int row, int column, const GridEditResult& result) override;
    const GridColumnTrait* CellTrait(int row, int column) const override;
    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;

private:
    void OnValue(int row, int entry);
    void OnCheck(int row, int image);
    void SetRowImage(int row, int image);

    WindowHandle page_;
    std::vector<std::shared_ptr<const GridColumnTrait>> rowTraits_;
};
