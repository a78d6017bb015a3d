#pragma once

#include <memory>
#include <span>

#include "pages/sensor_settings/elchem_poly_dialog.h"
#include "pages/sensor_settings/setting_row.h"
#include "pages/sensor_settings/settings_window.h"

class Settings;

// A settings panel made of its rows: each row shows its setting as last read and reads or
// writes it with its buttons. Active while enabled. A panel with a polynomial kind also
// opens the thermo-correction polynomial dialog of that kind.
class IntdlgPanel : public SettingsWindow {
public:
    IntdlgPanel(const DialogTemplate& layout, std::span<const SettingRow> rows, QWidget* parent,
                Engine& engine, Settings& settings, int polynomialKind = 0);

    void OnCommand(int id) override;

    // The polynomial dialog while it is open, else nullptr.
    IntdlgElchemPoly* Polynomial() const;

protected:
    void OnInitDialog() override;
    void OnEnable(bool enabled) override;
    void EnableButtons(bool allowed) override;
    void ShowValues(const SensorData& sensor) override;

private:
    void Read(const SettingRow& row);
    void Write(const SettingRow& row);
    void OpenPolynomial();

    std::span<const SettingRow> rows_;
    Settings& settings_;
    const int polynomialKind_;
    std::unique_ptr<IntdlgElchemPoly> polynomial_;
};
