/*
 * Carries one run of the program from the command line to the end. ParseCommandLine yields the
 * options, and InitInstance calls Start and then shows the main window until it closes. Start
 * builds the store, vault, settings, history and engine, in that order because the later steps use
 * the earlier objects. A demo run first starts a simulated instrument and keeps its settings in a
 * temporary folder. ExitInstance takes the engine, settings and history down again.
 */
#include "app/tarvik_mc_setup_app.h"

#include <QApplication>
#include <iostream>

#include "app/access_code_messages.h"
#include "app/demo_instrument.h"
#include "app/serial_adapter_texts.h"
#include "app/service_history.h"
#include "app/tarvik_mc_setup_dlg.h"
#include "config/access_code_vault.h"
#include "config/serial_ports.h"
#include "config/settings.h"
#include "device/engine.h"
#include "platform/hot_key_filter.h"
#include "platform/prompts.h"
#include "platform/qt_settings_store.h"
#include "platform/utf8_text.h"
#include "resources/string_table.h"
#include "transport/serial_access.h"

std::optional<AppOptions> ParseCommandLine(const QStringList& arguments, std::string& error) {
    AppOptions options;
    // The first argument is the program's own name.
    const QStringList words = arguments.mid(1);
    if (words.isEmpty()) {
        return options;
    }
    // Help counts only when it stands alone; with a second word it falls through to the usage
    // error.
    if (words.size() == 1 && (words.front() == Utf8("--help") || words.front() == Utf8("-h"))) {
        options.help = true;
        return options;
    }
    if (words.size() == 1 && words.front() == Utf8("--version")) {
        options.version = true;
        return options;
    }
    // words is not empty here, so front and back are valid. "--demo" alone selects the serial demo
    // and "--demo tcp" the network one; any other second word is an error.
    if (words.front() != Utf8("--demo") || words.size() > 2 ||
        (words.size() == 2 && words.back() != Utf8("tcp"))) {
        error = "usage: tarvik-setup [--demo [tcp]] | --help | --version";
        return std::nullopt;
    }
    options.demo = words.size() == 2 ? AppOptions::Demo::Tcp : AppOptions::Demo::Serial;
    return options;
}

std::string AppUsage() {
    return R"(usage: tarvik-setup [--demo [tcp]]
The service and configuration tool of the Tarvik-M gas-detection instrument. Without
options it reaches the instrument as "Настройка соединения" sets, with the settings of
the user (~/.config/Tarvik/tarvik-setup.ini).

  --demo               run against a simulated instrument on a pseudo-terminal
                       (the serial layout), with settings of its own
  --demo tcp           run against a simulated instrument on a loopback TCP port
                       (the network layout)
  --help               this text
  --version            the program's version
)";
}

CTarvikMcSetupApp::CTarvikMcSetupApp(AppOptions options, PageSet pages)
    : options_(std::move(options)), pages_(std::move(pages)) {}

CTarvikMcSetupApp::~CTarvikMcSetupApp() {
    // This also covers a caller that never calls ExitInstance; a second call does no harm, since
    // resetting an empty pointer does nothing.
    ExitInstance();
}

bool CTarvikMcSetupApp::InitInstance() {
    if (Start()) {
        if (demo_) {
            std::cout << demo_->SecondInstrumentText() << std::endl;
        }
        RunMainWindow();
    }
    // The result is false even after a good run, because the main window has already been closed
    // by then.
    return false;
}

std::string CTarvikMcSetupApp::DemoSettingsFile() const {
    return (demoDir_->path() + Utf8("/tarvik-setup.conf")).toStdString();
}

bool CTarvikMcSetupApp::Start() {
    if (options_.demo != AppOptions::Demo::None) {
        // QTemporaryDir deletes its folder when it is destroyed, so the demo's settings vanish
        // with this object.
        demoDir_ = std::make_unique<QTemporaryDir>();
        demo_ = std::make_unique<DemoInstrument>(options_.demo == AppOptions::Demo::Tcp);
        // If this fails, the store, settings and engine are never made, and InitInstance skips the
        // main window.
        if (!demoDir_->isValid() || !demo_->Start()) {
            return false;
        }
    }
    const std::string file = demo_ ? DemoSettingsFile() : options_.settingsFile;
    // No file name selects the store's default place.
    store_ = file.empty() ? std::make_unique<QtSettingsStore>()
                          : std::make_unique<QtSettingsStore>(QtSettingsStore::File{Utf8(file)});
    // The key file's place is derived from the store's file, so the store must exist first, and a
    // demo run gets a key file path of its own.
    vault_ = std::make_unique<AccessCodeVault>(KeyFileBeside(store_->FileName()));
    settings_ = std::make_unique<Settings>(*store_, *vault_);
    history_ = std::make_unique<ServiceHistory>(ServiceHistory::PathOf(*store_));
    engine_ = std::make_unique<Engine>(poster_);
    engine_->Channel().SetPortResolver(MakeSerialPortResolver(*store_));
    if (demo_) {
        // The store is the one in the temporary folder here, so the user's own settings file is
        // not touched.
        demo_->Configure(*settings_, *store_);
    }
    settings_->LoadConnection();
    LoadAccessCodes();
    // This reads the link type and port number, so it has to follow LoadConnection.
    ReportMissingAdapter();
    return true;
}

// An adapter chosen by its stable name that is not plugged in is named, so that the user
// knows which one to look for before the first exchange fails.
void CTarvikMcSetupApp::ReportMissingAdapter() {
    if (settings_->linkType != LinkType::Serial || settings_->comPort < 1) {
        return;
    }
    const std::string path = MakeSerialPortResolver(*store_)(settings_->comPort);
    // A port without a stable adapter name is passed over, and so is one that exists but may not
    // be opened: only kMissing leads to the warning.
    if (AdapterNameOfStablePath(path).empty() ||
        CheckSerialAccess(path).access != SerialAccess::kMissing) {
        return;
    }
    // There is no parent window, because the main window is made only after Start has returned.
    ShowMessage(nullptr, MissingAdapterText(settings_->comPort, path),
                StringText(StringId::kCaptionWarning), PromptIcon::Warning);
}

// The key file is refused rather than trusted; the user hears once why and what to do, and
// the run goes on with the built-in codes in place of those that could not be read.
void CTarvikMcSetupApp::LoadAccessCodes() {
    const VaultStatus status = settings_->LoadAccessCodes();
    if (status != VaultStatus::kOk) {
        ShowMessage(nullptr, AccessCodesNotReadText(status, vault_->KeyFile(), store_->FileName()),
                    StringText(StringId::kCaptionWarning), PromptIcon::Warning);
    }
}

void CTarvikMcSetupApp::RunMainWindow() {
    CTarvikMcSetupDlg window(*settings_, *engine_, pages_,
                             dialogs_ ? *dialogs_ : DesktopDialogs(*settings_, *store_, *engine_));
    // The window lives on this function's stack, so the pointer is valid only until DoModal
    // returns and is cleared below.
    mainWindow_ = &window;
    hotKeys_ = std::make_unique<HotKeyFilter>(window, window.Handle());
    qApp->installEventFilter(hotKeys_.get());
    window.DoModal();
    // The filter refers to the window, so it is taken out of the application and destroyed while
    // the window still exists.
    qApp->removeEventFilter(hotKeys_.get());
    hotKeys_.reset();
    mainWindow_ = nullptr;
}

int CTarvikMcSetupApp::ExitInstance() {
    // The settings hold references to the store and the vault, which stay alive here. The history
    // goes last, so ServiceHistory::Current() still answers while the engine and settings are
    // destroyed.
    engine_.reset();
    settings_.reset();
    history_.reset();
    return 0;
}
