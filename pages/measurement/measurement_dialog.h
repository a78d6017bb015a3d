#pragma once

#include "app/tab_page.h"

class Engine;
class MeasurementEnvirListCtrl;
class MeasurementGraphsWnd;
class MeasurementListCtrl;
class Settings;

// The measurement page: while it is the active tab it keeps the instrument's measurements
// polled and shows every channel's reading and state, the chamber and battery values and a
// trend per channel. Leaving the page stops the polling; the page writes nothing.
class MeasurementDialog : public TabPage {
public:
    MeasurementDialog(QWidget* parent, Settings& settings, Engine& engine);

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id) override;
    void OnKey(int key) override;
    void ReadCommand() override;

    MeasurementListCtrl& ChannelGrid() const { return *channels_; }
    MeasurementEnvirListCtrl& EnvironmentGrid() const { return *environment_; }
    MeasurementGraphsWnd& Graphs() const { return *graphs_; }

protected:
    void OnInitDialog() override;
    void Activate() override;
    void Deactivate() override;
    QWidget* CreateCustomControl(const ControlTemplate& control) override;

private:
    void RefreshTables();

    Engine& engine_;
    MeasurementListCtrl* channels_ = nullptr;
    MeasurementEnvirListCtrl* environment_ = nullptr;
    MeasurementGraphsWnd* graphs_ = nullptr;
};
