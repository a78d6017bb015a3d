#pragma once

#include <array>
#include <string>

#include "platform/dialog_window.h"

class Engine;
class Settings;

// The thermo-correction polynomial K0..K4 of an electrochemical or oxygen sensor: the
// coefficients as read, the five to write, and named sets of five kept in the settings
// (one list per kind, 2 electrochemical, 3 oxygen). A modeless window of its owner panel.
class IntdlgElchemPoly : public DialogWindow {
public:
    IntdlgElchemPoly(QWidget* owner, Engine& engine, Settings& settings, int kind);
    ~IntdlgElchemPoly() override;

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id) override;

protected:
    void OnInitDialog() override;
    void OnChange(int id) override;

private:
    using Coefficients = std::array<std::string, 5>;

    void RefreshButtons();
    void RefreshValues();
    // Fills the profile list, choosing name where it is there, else the last one.
    void FillProfiles(const std::string& name);
    // The edits take the chosen profile's coefficients, or 1, 0, 0, 0, 0 without one.
    void ShowProfile();
    // The five edits without blanks at the ends; false when any is empty.
    bool TypedCoefficients(Coefficients& texts) const;
    void Write();
    void Save();

    Engine& engine_;
    Settings& settings_;
    const int kind_;
};
