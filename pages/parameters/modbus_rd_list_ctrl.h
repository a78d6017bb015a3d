#pragma once

#include <cstdint>

#include "device/device_data.h"
#include "pages/parameters/info_list_ctrl.h"

// The information grid of the device parameters page: firmware version, journal fill
// levels and the instrument clock, which runs on from the moment it was read.
class ModbusRdListCtrl : public InfoListCtrl {
public:
    explicit ModbusRdListCtrl(QWidget* parent) : InfoListCtrl(parent) {}

    void Build();
    void Fill(const DeviceData& read);
    void Clear();
    // Shows the clock read plus the workstation seconds passed since.
    void RefreshClock(uint32_t now);

private:
    uint32_t clock_ = 0;
    uint32_t clockReadAt_ = 0;
    bool clockValid_ = false;
};
