#pragma once

#include <cstdint>
#include <iosfwd>

// engineState: what the engine runs. Off before start-up and after closing, Idle between
// requests, otherwise the state of the running request, named after what it runs. The
// numbers travel in window messages.
enum class EngineState : int32_t {
    Off = 0,
    Idle = 1,
    ReadSensor = 2,
    WriteSensor = 4,
    ReadEventJournal = 5,
    ReadMeasurementJournal = 6,
    ReadAverageJournal = 7,
    ClearJournals = 8,
    ReadDevice = 9,
    WriteDevice = 10,
    Measurements = 11,
    ReadSensorSettings = 15,
    CalibrationLoop = 16,
    ReadInternalSettings = 17,
    WriteInternalSettings = 18,
    Intlog = 19,
    TerminalCommand = 20,
    FactoryLoad = 21,
    FactorySave = 22,
};

// Whether a request runs in this state (Off and Idle are none).
inline bool RequestRunning(EngineState state) {
    return state >= EngineState::ReadSensor && state <= EngineState::FactorySave;
}

// Whether the request of this state writes to the instrument: stopped in the middle, it
// could leave the instrument open for writing and half written.
inline bool WritesInstrument(EngineState state) {
    switch (state) {
        case EngineState::WriteSensor:
        case EngineState::WriteDevice:
        case EngineState::ClearJournals:
        case EngineState::WriteInternalSettings:
        case EngineState::FactoryLoad:
        case EngineState::FactorySave:
            return true;
        default:
            return false;
    }
}

// The state as a window message carries it in a parameter (MSG_ENGINE_STATE: the old state,
// the new one), and back.
inline intptr_t MessageParamOf(EngineState state) {
    return static_cast<intptr_t>(state);
}
inline EngineState EngineStateOf(intptr_t param) {
    return static_cast<EngineState>(param);
}

// Writes "EngineState::ReadDevice", or the number of a value without a name, so that a
// failed check names the state.
std::ostream& operator<<(std::ostream& out, EngineState state);
