#pragma once

#include "device/engine_requests.h"

class Engine;

// The engine states in which the work pages let the user start something.

// Whether the engine takes the request in this state: a button is enabled by the engine's own
// rule for what it starts. A running calibration loop counts as holding back its point, so
// the requests it lets through between points go by InternalSettingsAllowed.
bool Accepts(EngineRequest request, EngineState state);
// The options and profile buttons of the pages wait while a page writes.
bool OptionsAllowed(EngineState state);
// A sensor's internal setting may be read, written or calibrated now: idle, while a journal
// read or the measurement poll runs, or while the calibration loop runs with no calibration
// point waiting for it (the buttons of the settings and calibration panels).
bool InternalSettingsAllowed(Engine& engine);
