#pragma once

#include "device/engine_state.h"

class Engine;

// The engine states in which the work pages let the user start something.

// A read or write of a page may start: idle, or while a journal read, the measurement poll,
// the calibration loop or the heater log runs (the new request stops it).
bool InStartSet(EngineState state);
// The journals may be cleared: as above, but not while a journal is being read.
bool InClearSet(EngineState state);
// A sensor's internal setting may be read, written or calibrated now: idle, while a journal
// read or the measurement poll runs, or while the calibration loop runs with no calibration
// point waiting for it (the buttons of the settings and calibration panels).
bool InternalSettingsAllowed(Engine& engine);
