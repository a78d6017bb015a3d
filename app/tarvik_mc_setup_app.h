#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

#include "app/main_window_dialogs.h"
#include "app/page_set.h"
#include "platform/window_handles.h"

class AccessCodeVault;
class CTarvikMcSetupDlg;
class DemoInstrument;
class Engine;
class HotKeyFilter;
class QtSettingsStore;
class ServiceHistory;
class Settings;

struct AppOptions {
    enum class Demo { None, Serial, Tcp };
    Demo demo = Demo::None;
    // The settings file; empty selects the user's settings store.
    std::string settingsFile;
    // "--help" and "--version" print their text and end the program before any window.
    bool help = false;
    bool version = false;
};

// "--demo" runs against the simulated instrument on a pseudo-terminal, "--demo tcp" on a
// loopback TCP port; "--help" and "--version" stand alone. Nothing else is accepted; error
// tells what was wrong.
std::optional<AppOptions> ParseCommandLine(const QStringList& arguments, std::string& error);

// What "--help" prints.
std::string AppUsage();

// The tool's process: selects the settings store, creates the settings and the engine, loads
// the connection settings and access codes, runs the main window modally and tears down.
// The settings and the engine live side by side here; the engine is made last and destroyed
// first. In demo mode the store is one of its own in a temporary directory, so the user's
// settings are never touched.
class CTarvikMcSetupApp {
public:
    CTarvikMcSetupApp(AppOptions options, PageSet pages);
    ~CTarvikMcSetupApp();
    CTarvikMcSetupApp(const CTarvikMcSetupApp&) = delete;
    CTarvikMcSetupApp& operator=(const CTarvikMcSetupApp&) = delete;

    // The whole start-up; returns false, as the tool ends when its main window closes.
    bool InitInstance();
    // Destroys the settings and the engine; the process's exit code.
    int ExitInstance();

    // The start-up in two steps. Start: store, settings, engine, loads (false when the
    // demo instrument cannot start). RunMainWindow: the main window, modally, and its end.
    bool Start();
    void RunMainWindow();

    // Replaces the windows the main window opens (the desktop's by default).
    void SetDialogs(MainWindowDialogs dialogs) { dialogs_ = std::move(dialogs); }

    Settings& GetSettings() { return *settings_; }
    Engine& GetEngine() { return *engine_; }
    QtSettingsStore& Store() { return *store_; }
    CTarvikMcSetupDlg* MainWindow() const { return mainWindow_; }
    // The simulated instruments in demo mode, else null.
    const DemoInstrument* Demo() const { return demo_.get(); }

private:
    std::string DemoSettingsFile() const;
    void LoadAccessCodes();
    void ReportMissingAdapter();

    const AppOptions options_;
    const PageSet pages_;
    std::optional<MainWindowDialogs> dialogs_;
    std::unique_ptr<QTemporaryDir> demoDir_;
    std::unique_ptr<DemoInstrument> demo_;
    std::unique_ptr<QtSettingsStore> store_;
    std::unique_ptr<AccessCodeVault> vault_;
    std::unique_ptr<ServiceHistory> history_;  // kept until the engine has stopped
    QtMessagePoster poster_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Engine> engine_;  // after the settings: made last, destroyed first
    std::unique_ptr<HotKeyFilter> hotKeys_;
    CTarvikMcSetupDlg* mainWindow_ = nullptr;
};
