#pragma once

#include <cstdint>

// engineState: what the engine runs. Off before start-up and after closing, Idle between
// requests, otherwise the state of the running request, named after what it runs.
enum EngineState : int32_t {
    kEngineOff = 0,
    kEngineIdle = 1,
    kStateReadSensor = 2,
    kStateWriteSensor = 4,
    kStateReadEventJournal = 5,
    kStateReadMeasurementJournal = 6,
    kStateReadAverageJournal = 7,
    kStateClearJournals = 8,
    kStateReadDevice = 9,
    kStateWriteDevice = 10,
    kStateMeasurements = 11,
    kStateReadSensorSettings = 15,
    kStateCalibrationLoop = 16,
    kStateReadInternalSettings = 17,
    kStateWriteInternalSettings = 18,
    kStateIntlog = 19,
    kStateTerminalCommand = 20,
    kStateFactoryLoad = 21,
    kStateFactorySave = 22,
};

// Whether a request runs in this state (Off and Idle are none).
inline bool RequestRunning(int32_t state) {
    return state >= kStateReadSensor && state <= kStateFactorySave;
}
