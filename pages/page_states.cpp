#include "pages/page_states.h"

#include "device/engine.h"
#include "device/engine_state.h"

bool Accepts(EngineRequest request, int state) {
    return RequestAccepted(request, state, true);
}

bool OptionsAllowed(int state) {
    return state != kStateWriteSensor && state != kStateWriteDevice;
}

bool InternalSettingsAllowed(Engine& engine) {
    return RequestAccepted(EngineRequest::WriteInternalSettings, engine.engineState,
                           engine.IsLoopPointPending());
}
