#pragma once

#include <memory>
#include <span>

#include "pages/sensor_settings/elchem_poly_dialog.h"
#include "pages/sensor_settings/setting_row.h"
#include "platform/dialog_window.h"

class Engine;
class Settings;

// A settings panel made of its rows: each row shows its setting as last read and reads or
// writes it with its buttons. Active while enabled: it then follows the engine's state and
// the sensor data. A panel with a polynomial kind also opens the thermo-correction
// polynomial dialog of that kind.
class IntdlgPanel : public DialogWindow {
public:
    IntdlgPanel(const DialogTemplate& layout, std::span<const SettingRow> rows, QWidget* parent,
                Engine& engine, Settings& settings, int polynomialKind = 0);
    ~IntdlgPanel() override;

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id) override;

    // The polynomial dialog while it is open, else nullptr.
    IntdlgElchemPoly* Polynomial() const;

protected:
    void OnInitDialog() override;
    void OnEnable(bool enabled) override;

private:
    void RefreshButtons();
    void RefreshValues();
    void Read(const SettingRow& row);
    void Write(const SettingRow& row);
    void OpenPolynomial();

    std::span<const SettingRow> rows_;
    Engine& engine_;
    Settings& settings_;
    const int polynomialKind_;
    std::unique_ptr<IntdlgElchemPoly> polynomial_;
};
