#pragma once

#include <QPointer>
#include <memory>

#include "app/dlg_tab_ctrl.h"
#include "app/main_window_dialogs.h"
#include "device/engine_state.h"
#include "platform/dialog_window.h"

class Engine;
class Settings;

// The version text's numbers: the product version's most and least significant 32-bit
// words (0.1.0.29 gives 1 and 29).
struct VersionWords {
    uint32_t most = 0;
    uint32_t least = 0;
};
VersionWords ProductVersionWords(uint16_t major, uint16_t minor, uint16_t patch, uint16_t tweak);
// "версия %d.%02d" of the words.
std::string VersionText(VersionWords words);

// The tool's main window: the work pages in a tab control, the version, and the buttons
// for the stopwatch, the service history, passwords and connection settings, and the line
// that tells when the service history is not kept. It makes sure usable connection
// settings exist, hands them and the access codes to the engine, starts the measurement
// poll, routes the hot keys to the current page and reports port problems once.
class CTarvikMcSetupDlg : public DialogWindow {
public:
    CTarvikMcSetupDlg(Settings& settings, Engine& engine, const PageSet& pages,
                      MainWindowDialogs dialogs);
    ~CTarvikMcSetupDlg() override;

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id) override;

    const CDlgTabCtrl& Tabs() const { return tabs_; }
    TabControl* TabWidget() const;
    // Selects a tab as the user would by clicking it.
    void SelectTab(int index);
    DialogWindow* TimerWindow() const { return timer_; }
    DialogWindow* SensorErrorWindow() const { return sensorErrors_; }

protected:
    void OnInitDialog() override;
    void OnChange(int id) override;

private:
    void ShowVersion();
    void CopyAccessCodes();
    void CopyConnection();
    void ShowPacing();
    void SetEngineState(EngineState state);
    void OnHotKey(int key);
    void OnEngineState(EngineState oldState, EngineState newState);
    void OnSensorData();
    void OnConnectionSettings();
    void OnPasswords();
    void OnTimerButton();
    void OnClose();
    void Warn(StringId text);
    void FollowHistory();

    Settings& settings_;
    Engine& engine_;
    const PageSet& pages_;
    MainWindowDialogs dialogs_;
    CDlgTabCtrl tabs_;
    QPointer<DialogWindow> timer_;  // null once the window has closed itself
    QPointer<DialogWindow> sensorErrors_;
    bool reportLinkProblem_ = false;
    bool registered_ = false;
    bool pacingNoticeShown_ = false;
};
