#pragma once

#include "app/tab_page.h"

class Engine;
class ModbusListCtrl;
class ModbusRdListCtrl;
class Settings;

// The device parameters page: reads the instrument's configuration, edits the values to
// write in the write grid (the device part of the profile record, stored at every edit),
// writes the checked groups with the clock and journal options, and loads or saves the
// whole profile as a file. Active only while enabled.
class ModbusDialog : public TabPage {
public:
    static constexpr int kClockTimer = 100;
    static constexpr int kClockPeriodMs = 1000;

    ModbusDialog(QWidget* parent, Settings& settings, Engine& engine);

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id) override;
    void OnKey(int key) override;
    void ReadCommand() override { ReadParameters(); }
    void WriteCommand() override { WriteParameters(); }

    ModbusListCtrl& WriteGrid() const { return *grid_; }
    ModbusRdListCtrl& InfoGrid() const { return *info_; }

    void ReadParameters();
    void WriteParameters();

protected:
    void OnInitDialog() override;
    void OnTimer(int id) override;
    void Activate() override;
    void Deactivate() override;
    QWidget* CreateCustomControl(const ControlTemplate& control) override;

private:
    int EngineState() const;
    void UpdateControls();
    bool ReadAllowed() const;
    bool WriteAllowed() const;
    void ClearReadValues();
    void OnEngineState(int oldState, int newState);
    void OnLinkState();
    void OnDeviceData();
    void OnWriteStatus();
    void OnGridChanged(bool serialChanged);
    void OnWriteFinished();
    void OnOptions();
    void LoadProfileFile();
    void SaveProfileFile();
    void CopyProfileToGrid();

    Settings& settings_;
    Engine& engine_;
    ModbusListCtrl* grid_ = nullptr;
    ModbusRdListCtrl* info_ = nullptr;
};
