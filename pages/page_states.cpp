#include "pages/page_states.h"

#include <algorithm>
#include <iterator>

#include "device/engine.h"
#include "device/engine_requests.h"
#include "device/engine_state.h"

namespace {

constexpr EngineState kStartStates[] = {EngineState::Idle,
                                        EngineState::ReadEventJournal,
                                        EngineState::ReadMeasurementJournal,
                                        EngineState::ReadAverageJournal,
                                        EngineState::Measurements,
                                        EngineState::CalibrationLoop,
                                        EngineState::Intlog};
constexpr EngineState kClearStates[] = {EngineState::Idle, EngineState::Measurements,
                                        EngineState::CalibrationLoop, EngineState::Intlog};

template <size_t N>
bool In(const EngineState (&states)[N], EngineState state) {
    return std::ranges::find(states, state) != std::end(states);
}

}  // namespace

bool InStartSet(EngineState state) {
    return In(kStartStates, state);
}

bool InClearSet(EngineState state) {
    return In(kClearStates, state);
}

bool InternalSettingsAllowed(Engine& engine) {
    return RequestAccepted(EngineRequest::WriteInternalSettings, engine.engineState,
                           engine.IsLoopPointPending());
}
