#pragma once

#include <memory>

#include "device/message_poster.h"

class DialogWindow;
class Engine;
class QWidget;
class Settings;

// The sensor-type settings panels of the calibration page, one per family of sensor types.
enum class SettingsPanelKind {
    Opto,      // optical types
    Elchem,    // electrochemical
    Oksik,     // oxygen
    Semi,      // semiconductor: a tab host with the parameters and the heater PID
    TCatBrdg,  // thermocatalytic bridge
    TCatpwr,   // thermocatalytic with powered heaters: a tab host as Semi
    Empty,     // every other type: "Настройки отсутствуют"
};

// Makes the panel of a kind as a child of parent, created hidden and disabled; the page
// places, shows and enables it. Enabling it reads nothing: it shows what the engine's
// sensor data hold and reads or writes one setting per button. The heater pages of the tab
// hosts tell page when they are shown and when their log's graph is asked for.
std::unique_ptr<DialogWindow> MakeSettingsPanel(SettingsPanelKind kind, QWidget* parent,
                                                Engine& engine, Settings& settings,
                                                WindowHandle page);
