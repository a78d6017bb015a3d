#pragma once

#include <functional>

class QWidget;
class DialogWindow;

// The windows the main window opens. The application wires them to the connection,
// passwords, stopwatch and sensor error windows; tests may replace any of them.
struct MainWindowDialogs {
    // Runs the connection dialog modally; true when new settings were stored.
    std::function<bool(QWidget* parent)> runConnection;
    // Runs the passwords dialog modally; true when new codes were stored.
    std::function<bool(QWidget* parent)> runPasswords;
    // Make and show the modeless stopwatch (at the owner's top-left corner) and sensor error
    // window (directly above the owner). Each is a child object of its owner and destroys
    // itself when closed.
    std::function<DialogWindow*(QWidget* owner)> openTimer;
    std::function<DialogWindow*(QWidget* owner)> openSensorErrors;
};

class Engine;
class ISettingsStore;
class Settings;

// The desktop's connection, passwords, stopwatch and sensor error windows.
MainWindowDialogs DesktopDialogs(Settings& settings, ISettingsStore& store, Engine& engine);
