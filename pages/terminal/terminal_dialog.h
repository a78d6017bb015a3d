#pragma once

#include "app/tab_page.h"
#include "device/engine.h"
#include "pages/terminal/command_history.h"

class GridListCtrl;

// The sensor terminal: a command typed after "@" goes to the sensor on the chosen channel
// and every command shows with its answer in a two-column log (the engine's terminal log,
// which outlives the page). The log can be cleared and saved as CSV; the up and down arrows
// in the command field walk through the commands sent before.
class TerminalDialog : public TabPage {
public:
    TerminalDialog(QWidget* parent, Engine& engine);

    GridListCtrl& Log() const { return *log_; }

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id) override;

    void Send();
    void ClearLog();
    void SaveLog();

protected:
    QWidget* CreateCustomControl(const ControlTemplate& control) override;
    void OnInitDialog() override;
    void OnChange(int id) override;
    void Activate() override;
    void Deactivate() override;
    // The command field's arrow keys recall history and never reach the field.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateButtons();
    // Adds rows for the records of the engine's log the grid does not show yet and scrolls
    // to the last one.
    void RefreshLog();
    void FocusCommand();
    void ShowRecalled();

    Engine& engine_;
    GridListCtrl* log_ = nullptr;
    CommandHistory history_;
};
