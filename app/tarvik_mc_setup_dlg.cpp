/*
 * Connects the window's controls, the posted engine messages and the settings to one engine.
 * Commands and messages enter through OnCommand, OnChange and OnMessage, which pass them to the
 * private handlers. The settings are the source of the access codes and connection values, and the
 * engine works on copies, so a dialog that edits them must be followed by another copy. A state
 * change is written to the engine first and then posted as old and new state, and it returns here
 * as a message while the window is registered. Registration starts in OnInitDialog and ends in
 * OnClose.
 */
#include "app/tarvik_mc_setup_dlg.h"

#include <cstdio>

#include "app/connection_values.h"
#include "app/sensor_errors.h"
#include "app/service_history.h"
#include "config/settings.h"
#include "device/engine.h"
#include "platform/hot_key_filter.h"
#include "platform/icons.h"
#include "platform/prompts.h"
#include "platform/tab_control.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/main_layout.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"

namespace {

// The messages the main window registers for.
constexpr uint32_t kMainWindowMessages[] = {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_SENSOR_DATA,
                                            MSG_DEVICE_DATA};

// The engine state of a sensor read request, after which port problems are reported.

}  // namespace

VersionWords ProductVersionWords(uint16_t major, uint16_t minor, uint16_t patch, uint16_t tweak) {
    return {(uint32_t{major} << 16) | minor, (uint32_t{patch} << 16) | tweak};
}

// The 32 spare bytes hold two ints of up to 11 characters each and the terminator. The buffer is
// then cut to the printed length, and a formatting error gives an empty text.
std::string VersionText(VersionWords words) {
    const std::string format(StringText(StringId::kVersionText));
    std::string text(format.size() + 32, '\0');
    // The format is the string table's own text with its two numeric placeholders.
    const int length = std::snprintf(text.data(), text.size(), format.c_str(),
                                     static_cast<int>(words.most), static_cast<int>(words.least));
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return text;
}

// Settings, engine and pages are held by reference and must outlive the window. The tabs receive
// the link type here only, which is why a later change of link type ends in a restart.
CTarvikMcSetupDlg::CTarvikMcSetupDlg(Settings& settings, Engine& engine, const PageSet& pages,
                                     MainWindowDialogs dialogs)
    : DialogWindow(kMainDialogTemplate, nullptr),
      settings_(settings),
      engine_(engine),
      pages_(pages),
      dialogs_(std::move(dialogs)),
      tabs_(settings.linkType) {
    // ESC is the abort key of the pages, not a way to close the tool.
    SetEscapeCancels(false);
}

// Both pointers turn null when their window has already destroyed itself, so deleting them is
// harmless then and nothing is deleted twice.
CTarvikMcSetupDlg::~CTarvikMcSetupDlg() {
    delete sensorErrors_.data();
    delete timer_.data();
    tabs_.Destroy();
}

TabControl* CTarvikMcSetupDlg::TabWidget() const {
    return ControlAs<TabControl>(main_dialog::kTabs);
}

void CTarvikMcSetupDlg::SelectTab(int index) {
    TabWidget()->SetCurrentIndex(index);
}

void CTarvikMcSetupDlg::OnInitDialog() {
    tabs_.Bind(*TabWidget(), *this, pages_);
    setWindowIcon(ApplicationIcon());
    ShowVersion();
    // The user gets one chance to enter a usable connection. The settings are tested again rather
    // than the dialog's result, as it may have been cancelled or no dialog may be set. Leaving
    // here means the engine was never registered with or started.
    if (!IsConnectionUsable(ConnectionValuesOf(settings_))) {
        if (dialogs_.runConnection) {
            dialogs_.runConnection(this);
        }
        if (!IsConnectionUsable(ConnectionValuesOf(settings_))) {
            EndDialog(IDCANCEL);
            return;
        }
    }
    reportLinkProblem_ = true;
    CopyAccessCodes();
    // Registration comes before the Idle state is set, so that this window receives that first
    // change too. The codes and the connection are in the engine before measurements start.
    for (const uint32_t message : kMainWindowMessages) {
        engine_.Register(Handle(), message);
    }
    registered_ = true;
    CopyConnection();
    SetEngineState(EngineState::Idle);
    engine_.StartMeasurements();
}

void CTarvikMcSetupDlg::ShowVersion() {
    const VersionWords words = ProductVersionWords(TARVIK_VERSION_MAJOR, TARVIK_VERSION_MINOR,
                                                   TARVIK_VERSION_PATCH, TARVIK_VERSION_TWEAK);
    SetControlText(main_dialog::kVersion, Utf8(VersionText(words)));
}

void CTarvikMcSetupDlg::CopyAccessCodes() {
    engine_.SetAccessCodes(settings_.devicePassword, settings_.manufacturerPassword,
                           settings_.calibrationPassword);
}

void CTarvikMcSetupDlg::CopyConnection() {
    CopyConnectionFields(settings_, engine_);
    engine_.Channel().SetPacing(settings_.FastPacing(settings_.linkType) ? ModbusPacing::Fast
                                                                         : ModbusPacing::Standard);
}

// Once a link has dropped from fast to standard pacing the window says so until the next
// link, which starts with the user's choice again.
void CTarvikMcSetupDlg::ShowPacing() {
    // The text is rewritten only when the fallback state differs from what is shown, so calling
    // this after every engine message costs little.
    const bool fellBack = engine_.Channel().FellBack();
    if (fellBack != pacingNoticeShown_) {
        pacingNoticeShown_ = fellBack;
        SetControlText(main_dialog::kPacingStatus,
                       fellBack ? Utf8(StringText(StringId::kPacingFellBack)) : QString());
    }
}

// Sets the engine state and tells the registered windows (old, new).
void CTarvikMcSetupDlg::SetEngineState(EngineState state) {
    const EngineState old = engine_.engineState;
    engine_.engineState = state;
    engine_.PostEngineState(old, state);
}

// Returns true for the messages handled here and false for the rest. Engine state, link state and
// sensor data can each follow a change of pacing, so the notice is refreshed after them.
bool CTarvikMcSetupDlg::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case MSG_HOTKEY:
            OnHotKey(static_cast<int>(wParam));
            return true;
        case MSG_ENGINE_STATE:
            OnEngineState(EngineStateOf(wParam), EngineStateOf(lParam));
            ShowPacing();
            FollowHistory();
            return true;
        case MSG_LINK_STATE:
            engine_.CheckCompletion();
            ShowPacing();
            return true;
        case MSG_SENSOR_DATA:
            OnSensorData();
            ShowPacing();
            return true;
        case MSG_DEVICE_DATA:
            FollowHistory();
            return true;
        default:
            return false;
    }
}

void CTarvikMcSetupDlg::OnCommand(int id) {
    switch (id) {
        case IDOK:  // Enter does nothing here
            break;
        case IDCANCEL:
            OnClose();
            break;
        case main_dialog::kConnection:
            OnConnectionSettings();
            break;
        case main_dialog::kPasswords:
            OnPasswords();
            break;
        case main_dialog::kTimer:
            OnTimerButton();
            break;
        case main_dialog::kHistory:
            if (pages_.runHistory) {
                pages_.runHistory(this);
            }
            break;
        default:
            break;
    }
}

void CTarvikMcSetupDlg::OnChange(int id) {
    // A selection change that arrives before OnInitDialog has bound the pages is ignored.
    if (id == main_dialog::kTabs && tabs_.Bound()) {
        tabs_.OnSelectionChanged();
    }
}

// The route of the current tab decides what a key means. PageKeys hands over every key, ReadWrite
// writes on F1 and reads on F2, and the two F2 routes ignore all other keys.
void CTarvikMcSetupDlg::OnHotKey(int key) {
    if (!tabs_.Bound()) {
        return;
    }
    const int index = tabs_.CurrentIndex();
    TabPage* page = tabs_.Page(index);
    switch (tabs_.Entry(index).route) {
        case HotKeyRoute::PageKeys:
            page->OnKey(key);
            break;
        case HotKeyRoute::ReadWrite:
            if (key == VK_F1) {
                page->WriteCommand();
            } else if (key == VK_F2) {
                page->ReadCommand();
            }
            break;
        case HotKeyRoute::ReadOnF2:
            if (key == VK_F2) {
                page->ReadCommand();
            }
            break;
        case HotKeyRoute::MeasureOnF2:
            if (key == VK_F2) {
                engine_.StartMeasurements();
            }
            break;
        case HotKeyRoute::Ignore:
            break;
    }
}

// Only the step from ReadSensor to Idle is examined, since a finished sensor read shows whether
// the port worked. The first failure clears the flag before warning, so later polls with the same
// failure stay silent until the connection dialog has been opened again. Any other link state
// leaves the flag set.
void CTarvikMcSetupDlg::OnEngineState(EngineState oldState, EngineState newState) {
    if (oldState != EngineState::ReadSensor || newState != EngineState::Idle ||
        !reportLinkProblem_) {
        return;
    }
    const int link = engine_.LinkStateNow();
    if (link == NotConfigured) {
        reportLinkProblem_ = false;
        Warn(StringId::kPortNotConfigured);
    } else if (link == OpenFailed) {
        reportLinkProblem_ = false;
        Warn(StringId::kPortOpenFailed);
    }
}

// Each change of the engine state and each piece of device data lets the history note the
// instrument as soon as a request has read its serial number (the next request may clear it
// again before it ends), and shows a problem its writer has learnt of on its own thread, once.
void CTarvikMcSetupDlg::FollowHistory() {
    ServiceHistory* history = ServiceHistory::Current();
    if (history == nullptr) {
        return;
    }
    history->Instrument(engine_);
    // Without a new problem the status line keeps its last text.
    if (const auto text = history->TakeProblemText()) {
        SetControlText(main_dialog::kHistoryStatus, Utf8(*text));
    }
}

void CTarvikMcSetupDlg::Warn(StringId text) {
    ShowMessage(this, StringText(text), StringText(StringId::kCaptionWarning), PromptIcon::Warning);
}

void CTarvikMcSetupDlg::OnSensorData() {
    SensorData sensor;
    {
        // The accessor lives only inside this block. The sensor data is copied out, so the engine
        // data is no longer held when a window is opened below.
        auto engineData = engine_.Data();
        sensor = engineData->sensorData;
    }
    // At most one error window is open at a time. If the user closes it and the error persists,
    // the next sensor data opens a new one.
    if (AnySensorErrorPresent(sensor) && !sensorErrors_ && dialogs_.openSensorErrors) {
        sensorErrors_ = dialogs_.openSensorErrors(this);
    }
}

void CTarvikMcSetupDlg::OnConnectionSettings() {
    const LinkType oldLinkType = settings_.linkType;
    const bool changed = dialogs_.runConnection && dialogs_.runConnection(this);
    // Port problems may be reported again even if the dialog was cancelled, because opening it
    // counts as a new attempt.
    reportLinkProblem_ = true;
    if (!changed) {
        return;
    }
    // The tabs were built for the old link type, so the window closes instead of reconnecting.
    if (settings_.linkType != oldLinkType) {
        Warn(StringId::kRestartRequired);
        OnClose();
        return;
    }
    // The engine is switched off and disconnected, and the history forgets the instrument, before
    // the new values are copied. The Off state is posted separately from its assignment so that
    // listeners hear of it after the disconnect. Idle then lets work resume on the new connection.
    const EngineState old = engine_.engineState;
    engine_.engineState = EngineState::Off;
    engine_.Disconnect();
    if (ServiceHistory* history = ServiceHistory::Current()) {
        history->Forget(engine_);
    }
    engine_.PostEngineState(old, EngineState::Off);
    CopyConnection();
    SetEngineState(EngineState::Idle);
}

void CTarvikMcSetupDlg::OnPasswords() {
    // The codes are copied again only when the dialog reports a change; otherwise the engine keeps
    // those it has.
    if (dialogs_.runPasswords && dialogs_.runPasswords(this)) {
        CopyAccessCodes();
    }
}

void CTarvikMcSetupDlg::OnTimerButton() {
    // A second press while the stopwatch is open does nothing. Once it has destroyed itself the
    // pointer is null and the button opens a new one.
    if (!timer_ && dialogs_.openTimer) {
        timer_ = dialogs_.openTimer(this);
    }
}

// Unregistering comes first, so the Off state posted below is not addressed to a window that is
// closing. The flag keeps a repeated close from unregistering twice.
void CTarvikMcSetupDlg::OnClose() {
    if (registered_) {
        engine_.Unregister(Handle());
        registered_ = false;
    }
    const EngineState old = engine_.engineState;
    engine_.engineState = EngineState::Off;
    engine_.Disconnect();
    engine_.PostEngineState(old, EngineState::Off);
    EndDialog(IDCANCEL);
}
