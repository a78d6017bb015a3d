#pragma once

#include <string>

#include "device/sensor_data.h"
#include "pages/parameters/info_list_ctrl.h"

// The information grid of the sensor parameters page: the sensor's type and firmware, its
// two calibration points and the resolution they give.
class SensorRdListCtrl : public InfoListCtrl {
public:
    // The resolution text when V2 and V1 give no quotient.
    static constexpr const char* kNoResolution = "—";

    explicit SensorRdListCtrl(QWidget* parent) : InfoListCtrl(parent) {}

    void Build();
    void Fill(const SensorData& read);
};

// (C2 - C1) / (V2 - V1) as "%f" when all four were read; kNoResolution when the quotient is
// no finite number; empty when a point is missing.
std::string ResolutionText(const SensorData& read);
