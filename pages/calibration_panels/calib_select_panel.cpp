/*
 * Hosts two value panels on the same spot and lets two radio buttons decide which one is live.
 * Both are created up front as Qt children of the selector, which therefore deletes them. Radio
 * clicks and changes of the selector's own enabled state all end in Switch.
 */
#include "pages/calibration_panels/calib_select_panel.h"

#include "resources/dialogs/calibration_panels_layout.h"

using namespace calibration_panels;

// The hosted panels are this window's children over its place-holder.
CalibSelectPanel::CalibSelectPanel(const DialogTemplate& layout,
                                   const CalibValuePanelData& byConcentration,
                                   const CalibValuePanelData& byTemperature, QWidget* parent,
                                   Engine& engine, WindowHandle page, CalibrationPointHooks& hooks)
    : DialogWindow(layout, parent, Kind::Child) {
    hosted_ = {new CalibValuePanel(byConcentration, this, engine, page, hooks),
               new CalibValuePanel(byTemperature, this, engine, page, hooks)};
    const QPoint place = Control(kPlace)->pos();
    for (CalibValuePanel* panel : hosted_) {
        panel->move(place);
        panel->Create();
    }
}

void CalibSelectPanel::OnInitDialog() {
    CheckRadioButton(kByConcentration, kByTemperature, kByConcentration);
}

void CalibSelectPanel::OnCommand(int id) {
    if (id == kByConcentration || id == kByTemperature) {
        Switch(true);
    }
}

void CalibSelectPanel::OnEnable(bool enabled) {
    Switch(enabled);
}

void CalibSelectPanel::Switch(bool show) {
    const size_t chosen = IsChecked(kByTemperature) ? 1 : 0;
    for (size_t k = 0; k < hosted_.size(); ++k) {
        // With show true exactly one panel is on, with false none. Hiding alone would not do: it
        // is in OnEnable(false) that CalibValuePanel unregisters from the engine.
        const bool on = show && k == chosen;
        hosted_[k]->setVisible(on);
        hosted_[k]->setEnabled(on);
    }
}
