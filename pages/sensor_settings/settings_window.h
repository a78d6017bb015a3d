#pragma once

#include "platform/dialog_window.h"

class Engine;
struct SensorData;

// A window of a sensor's internal settings that follows the engine while it listens: its
// read and write buttons with the engine's state, its values with the sensor data.
class SettingsWindow : public DialogWindow {
public:
    SettingsWindow(const DialogTemplate& layout, QWidget* parent, Kind kind, Engine& engine)
        : DialogWindow(layout, parent, kind), engine_(engine) {}
    ~SettingsWindow() override;

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;

protected:
    // Shows the buttons and the values as they are now, then follows them.
    void Listen();
    void StopListening();

    void RefreshButtons();
    void RefreshValues();
    // Read and write buttons are enabled exactly while the engine allows them.
    virtual void EnableButtons(bool allowed) = 0;
    virtual void ShowValues(const SensorData& sensor) = 0;

    Engine& engine_;
};
