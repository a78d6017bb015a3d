/*
 * Keeps a settings window in step with the engine by registering its handle for three messages:
 * engine and link state refresh the buttons, sensor data the values. Derived classes do the
 * display in EnableButtons and ShowValues.
 */
#include "pages/sensor_settings/settings_window.h"

#include "device/engine.h"
#include "pages/page_states.h"
#include "resources/window_messages.h"

SettingsWindow::~SettingsWindow() {
    // Unregisters while the handle still exists; the base destructor runs after this.
    StopListening();
}

void SettingsWindow::Listen() {
    RefreshButtons();
    RefreshValues();
    for (const uint32_t message : {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_SENSOR_DATA}) {
        engine_.Register(Handle(), message);
    }
}

void SettingsWindow::StopListening() {
    engine_.Unregister(Handle());
}

bool SettingsWindow::OnMessage(uint32_t message, intptr_t /*wParam*/, intptr_t /*lParam*/) {
    if (message == MSG_ENGINE_STATE || message == MSG_LINK_STATE) {
        RefreshButtons();
    } else if (message == MSG_SENSOR_DATA) {
        RefreshValues();
    } else {
        return false;
    }
    return true;
}

void SettingsWindow::RefreshButtons() {
    EnableButtons(InternalSettingsAllowed(engine_));
}

// The sensor data are copied under the lock, so the worker may go on filling them.
SensorData SettingsWindow::Snapshot() const {
    auto engineData = engine_.Data();
    return engineData->sensorData;
}

void SettingsWindow::RefreshValues() {
    // ShowValues gets a copy, so drawing does not hold the engine's data lock.
    ShowValues(Snapshot());
}
