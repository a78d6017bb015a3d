#pragma once

#include <optional>

#include "config/profile.h"
#include "device/device_data.h"
#include "device/sensor_data.h"
#include "pages/parameters/parameter_list_ctrl.h"
#include "pages/parameters/sensor_rows.h"

// The write grid of the sensor parameters page: the passport of the sensor on the selected
// channel (group S) and that channel's settings kept by the instrument (group C). Column 2
// holds the channel's sensor part of its own profile copy and the sensor serial number,
// column 3 what the sensor and the instrument answered.
class SensorListCtrl : public ParameterListCtrl {
public:
    SensorListCtrl(QWidget* parent, WindowHandle page, ProfileRecord& edited);

    // Columns and rows, sized to the grid's width; the two dates start at today.
    void Build();

    int channel = 0;  // 0..7
    SensorData sensorData;
    bool sensorDataRead = false;
    DeviceData deviceData;
    bool channelDataRead = false;

    SensorProfile& Sensor() { return profile.sensors[static_cast<size_t>(channel)]; }
    const SensorProfile& Sensor() const { return profile.sensors[static_cast<size_t>(channel)]; }
    sensor_rows::ReadValues ReadValues() const;

    // Column 2 from the channel's profile values and the serial.
    void FillWriteColumn() override;
    void FillSensorColumn(const SensorData& read);
    void FillChannelColumn(const DeviceData& read);
    void ClearReadColumn();
    void ShowWriteStatus(const WriteStatusTable& status);

    // The sensor was read and a group it can take is checked.
    bool Writable() const;
    std::optional<StringId> UnitProblem() const;
    std::optional<sensor_rows::WriteSets> BuildWriteSets() const;

    std::optional<QColor> OnCellBackground(int row, int column) const override;

protected:
    std::optional<bool> HeaderChecked(int row) const override;
    void SetHeaderChecked(int row, bool checked) override;
    bool RowWritten(int row) const override;
    void OnValue(int row, int entry) override;
    bool RowDiffers(int row) const override;
    std::optional<Quantity> CellQuantity(int row, int column) const override;

private:
    void FillDefaults();
    bool PollTypeFixed() const;
};
