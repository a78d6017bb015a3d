#pragma once

#include <array>
#include <string>

#include "pages/sensor_settings/settings_window.h"

class Settings;

// The thermo-correction polynomial K0..K4 of an electrochemical or oxygen sensor: the
// coefficients as read, the five to write, and named sets of five kept in the settings
// (one list per kind, 2 electrochemical, 3 oxygen). A modeless window of its owner panel.
class IntdlgElchemPoly : public SettingsWindow {
public:
    IntdlgElchemPoly(QWidget* owner, Engine& engine, Settings& settings, int kind);

    void OnCommand(int id) override;

protected:
    void OnInitDialog() override;
    void OnChange(int id) override;
    // Enter ends the typing of a profile name, not the dialog.
    void OnOK() override {}
    void EnableButtons(bool allowed) override;
    void ShowValues(const SensorData& sensor) override;

private:
    using Coefficients = std::array<std::string, 5>;

    // Fills the profile list, choosing name where it is there, else the last one.
    void FillProfiles(const std::string& name);
    // The edits take the chosen profile's coefficients, or 1, 0, 0, 0, 0 without one.
    void ShowProfile();
    // The five numbers typed, as they go on the wire; false when an edit is empty or holds
    // no number (that edit is marked and a message says what it expects).
    bool TypedCoefficients(Coefficients& texts);
    void Write();
    void Save();

    Settings& settings_;
    const int kind_;
};
