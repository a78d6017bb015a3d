/*
 * Accepts and InternalSettingsAllowed ask the same engine rule, the first with a fixed
 * pending-point flag, the second with the engine's current one.
 */
#include "pages/page_states.h"

#include "device/engine.h"
#include "device/engine_state.h"

bool Accepts(EngineRequest request, EngineState state) {
    return RequestAccepted(request, state, true);
}

bool OptionsAllowed(EngineState state) {
    return state != EngineState::WriteSensor && state != EngineState::WriteDevice;
}

bool InternalSettingsAllowed(Engine& engine) {
    return RequestAccepted(EngineRequest::WriteInternalSettings, engine.engineState,
                           engine.IsLoopPointPending());
}
