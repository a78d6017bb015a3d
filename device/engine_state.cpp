/*
 * Prints engine states as readable text for streams: the operator asks a switch for the name and
 * falls back to the number when there is none.
 */
#include "device/engine_state.h"

#include <ostream>
#include <string_view>

namespace {

// Has no default case, so that compilers which check switches over enums can report a state added
// without a name. The views point to string literals and stay valid after the return.
std::string_view NameOf(EngineState state) {
    switch (state) {
        case EngineState::Off:
            return "Off";
        case EngineState::Idle:
            return "Idle";
        case EngineState::ReadSensor:
            return "ReadSensor";
        case EngineState::WriteSensor:
            return "WriteSensor";
        case EngineState::ReadEventJournal:
            return "ReadEventJournal";
        case EngineState::ReadMeasurementJournal:
            return "ReadMeasurementJournal";
        case EngineState::ReadAverageJournal:
            return "ReadAverageJournal";
        case EngineState::ClearJournals:
            return "ClearJournals";
        case EngineState::ReadDevice:
            return "ReadDevice";
        case EngineState::WriteDevice:
            return "WriteDevice";
        case EngineState::Measurements:
            return "Measurements";
        case EngineState::ReadSensorSettings:
            return "ReadSensorSettings";
        case EngineState::CalibrationLoop:
            return "CalibrationLoop";
        case EngineState::ReadInternalSettings:
            return "ReadInternalSettings";
        case EngineState::WriteInternalSettings:
            return "WriteInternalSettings";
        case EngineState::Intlog:
            return "Intlog";
        case EngineState::TerminalCommand:
            return "TerminalCommand";
        case EngineState::FactoryLoad:
            return "FactoryLoad";
        case EngineState::FactorySave:
            return "FactorySave";
    }
    // Reached by numbers without an enumerator, such as 3 or 12, which a cast from a message
    // parameter can produce.
    return {};
}

}  // namespace

std::ostream& operator<<(std::ostream& out, EngineState state) {
    const std::string_view name = NameOf(state);
    if (name.empty()) {
        // A scoped enum does not convert to a number by itself, hence the cast; the value 3 prints
        // as "EngineState(3)".
        return out << "EngineState(" << static_cast<int32_t>(state) << ")";
    }
    return out << "EngineState::" << name;
}
