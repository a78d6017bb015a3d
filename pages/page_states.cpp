#include "pages/page_states.h"

#include <algorithm>
#include <iterator>

#include "device/engine.h"
#include "device/engine_requests.h"
#include "device/engine_state.h"

namespace {

constexpr int kStartStates[] = {kEngineIdle,
                                kStateReadEventJournal,
                                kStateReadMeasurementJournal,
                                kStateReadAverageJournal,
                                kStateMeasurements,
                                kStateCalibrationLoop,
                                kStateIntlog};
constexpr int kClearStates[] = {kEngineIdle, kStateMeasurements, kStateCalibrationLoop,
                                kStateIntlog};

template <size_t N>
bool In(const int (&states)[N], int state) {
    return std::ranges::find(states, state) != std::end(states);
}

}  // namespace

bool InStartSet(int state) {
    return In(kStartStates, state);
}

bool InClearSet(int state) {
    return In(kClearStates, state);
}

bool InternalSettingsAllowed(Engine& engine) {
    return RequestAccepted(EngineRequest::WriteInternalSettings, engine.engineState,
                           engine.IsLoopPointPending());
}
