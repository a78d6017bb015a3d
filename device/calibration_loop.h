#pragma once

#include "device/engine_core.h"
#include "device/loop_log_file.h"
#include "device/loop_settings.h"
#include "device/sensor_operations.h"
#include "device/sensor_services.h"

// The calibration loop: chosen quantities of one sensor polled at a fixed period, with
// cyclic heating, calibration points handed in while it runs, and the loop file.
class CalibrationLoop {
public:
    CalibrationLoop(EngineCore& core, SensorOperations& sensor, SensorServices& services)
        : core_(core), sensor_(sensor), services_(services) {}
    CalibrationLoop(const CalibrationLoop&) = delete;
    CalibrationLoop& operator=(const CalibrationLoop&) = delete;

    // Operation body.
    void Run();

    // User-interface thread. Settings that ask for polling, for the loop about to start or
    // running; announces a point that settings without cyclic mode lose.
    void TakeSettings(const LoopSettings& settings);
    // Settings that ask for nothing, once no loop runs: the loop file closes.
    void TakeStopSettings(const LoopSettings& settings);
    bool UpdateLoopPoint(const InternalWriteRequest& request);
    bool IsLoopPointPending();
    InternalWriteRequest TakeLostLoopPoint();
    void CloseLoopLog();

private:
    bool SendLoopPoint();
    bool LoseLoopPoint();
    void RunLoopCycles(LoopSettings& settings);
    bool PollLoopQuantities(const LoopSettings& settings, bool& heaterOn);
    bool SwitchHeaterOffInCycle(bool& heaterOn);
    void SwitchHeaterOffOnLeaving();
    void CloseLoopPointCycle(LoopSettings& settings);

    EngineCore& core_;
    SensorOperations& sensor_;
    SensorServices& services_;
    LoopLogFile loopFile;  // guarded by dataLock
};
