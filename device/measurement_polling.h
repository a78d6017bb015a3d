#pragma once

#include "device/device_operations.h"
#include "device/engine_core.h"

// The operation PollMeasurements: the identification and configuration once, then the
// measurement registers every cycle, each cycle adding one point to the measurement history.
class MeasurementPolling {
public:
    MeasurementPolling(EngineCore& core, DeviceOperations& device) : core_(core), device_(device) {}
    MeasurementPolling(const MeasurementPolling&) = delete;
    MeasurementPolling& operator=(const MeasurementPolling&) = delete;

    // Operation body.
    void Run();

private:
    bool ReadChannelStatus();
    bool ReadChannelValues();
    bool WaitCycle();
    void AddPollPoint();

    EngineCore& core_;
    DeviceOperations& device_;
};
