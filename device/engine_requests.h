#pragma once

#include <cstdint>
#include <optional>

#include "device/engine_state.h"

// The requests the user interface makes of the engine, with the engineState each one
// runs under and the states in which it is accepted.
enum class EngineRequest {
    ReadSensor,
    WriteSensor,
    ReadEventJournal,
    ReadMeasurementJournal,
    ReadAverageJournal,
    ClearJournals,
    ReadDevice,
    WriteDevice,
    StartMeasurements,
    ReadSensorSettings,
    SetCalibrationLoop,
    ReadInternalSettings,
    WriteInternalSettings,
    StartIntlog,
    SendTerminalCommand,
    FactoryLoad,
    FactorySave,
};

struct EngineRequestInfo {
    EngineState state;    // engineState while the request runs
    bool resetOnConnect;  // the connect before it forgets what was read
};

EngineRequestInfo RequestInfo(EngineRequest request);

// Whether the request may start in engineState; loopPointPending tells whether a running
// calibration loop has yet to take its last point.
bool RequestAccepted(EngineRequest request, EngineState engineState, bool loopPointPending);
