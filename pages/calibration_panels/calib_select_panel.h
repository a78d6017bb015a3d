#pragma once

#include "pages/calibration_panels/calib_value_panel.h"

// A calibration panel that hosts two: calibration by concentration and by temperature,
// chosen with two radio buttons. Only the chosen one is shown and enabled, and only while
// the selector itself is.
class CalibSelectPanel : public DialogWindow {
public:
    CalibSelectPanel(const DialogTemplate& layout, const CalibValuePanelData& byConcentration,
                     const CalibValuePanelData& byTemperature, QWidget* parent, Engine& engine,
                     WindowHandle page, CalibrationPointHooks& hooks);

    void OnCommand(int id) override;

    CalibValuePanel& ByConcentration() const { return *hosted_[0]; }
    CalibValuePanel& ByTemperature() const { return *hosted_[1]; }

protected:
    void OnInitDialog() override;
    void OnEnable(bool enabled) override;

private:
    // Shows and enables the chosen panel, hides and disables the other; with show false,
    // hides and disables both.
    void Switch(bool show);

    std::array<CalibValuePanel*, 2> hosted_{};
};
