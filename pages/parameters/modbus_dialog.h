#pragma once

#include "pages/parameters/parameter_dialog.h"

class ModbusListCtrl;
class ModbusRdListCtrl;

// The device parameters page: reads the instrument's configuration, edits the values to
// write in the write grid (the device part of the profile record, stored at every edit),
// writes the checked groups with the clock and journal options, and loads or saves the
// whole profile as a file. Active only while enabled.
class ModbusDialog : public ParameterDialog {
public:
    static constexpr int kClockTimer = 100;
    static constexpr int kClockPeriodMs = 1000;

    ModbusDialog(QWidget* parent, Settings& settings, Engine& engine);

    ModbusListCtrl& WriteGrid() const { return *grid_; }
    ModbusRdListCtrl& InfoGrid() const { return *info_; }

protected:
    void OnInitDialog() override;
    void OnTimer(int id) override;
    void Activate() override;
    void Deactivate() override;
    QWidget* CreateCustomControl(const ControlTemplate& control) override;

    ParameterListCtrl& Grid() const override;
    std::span<const uint32_t> PageMessages() const override;
    bool WriteAllowed() const override;
    void UpdateOwnControls(bool optionsAllowed) override;
    void ClearReadValues() override;
    void StartRead() override;
    void StartWrite() override;
    void StoreSerial(int serial) override;
    bool ValuesAreDefaults() const override;
    void OnOption(int id) override;
    void OnDeviceData() override;
    void OnWriteStatus() override;

private:
    ModbusListCtrl* grid_ = nullptr;
    ModbusRdListCtrl* info_ = nullptr;
};
