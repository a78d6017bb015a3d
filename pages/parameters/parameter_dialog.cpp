/*
 * Drives the read and write cycle of a parameters page, leaving the content to the derived class
 * through virtual methods. Commands and keys lead to ReadParameters or WriteParameters, which
 * close an open edit, check the engine state and call StartRead or StartWrite. Engine and grid
 * messages come back through OnMessage. When the engine leaves the page's write state, the noted
 * write is recorded, its outcome reported and a new read started. A derived StartWrite is expected
 * to call NoteWrite, ConfirmNotedWrite and PrepareWrite in that order before it starts the engine.
 */
#include "pages/parameters/parameter_dialog.h"

#include "app/service_history.h"
#include "config/settings.h"
#include "device/engine.h"
#include "pages/page_states.h"
#include "pages/parameters/parameter_list_ctrl.h"
#include "pages/parameters/parameter_page.h"
#include "pages/parameters/write_preview.h"
#include "platform/hot_key_filter.h"
#include "platform/prompts.h"
#include "resources/dialogs/parameter_controls.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"

using namespace parameter_controls;
using namespace page_contract;
using namespace parameter_page;

// The controls are not built here: DeferBuild leaves that to the derived constructor, whose
// overrides are needed to create the page's own grids.
ParameterDialog::ParameterDialog(const DialogTemplate& layout, QWidget* parent, Settings& settings,
                                 Engine& engine, PageRequests requests, size_t serialItem)
    : TabPage(layout, parent, DeferBuild{}),
      settings_(settings),
      engine_(engine),
      requests_(requests),
      writeState_(RequestInfo(requests.write).state),
      serialItem_(serialItem) {}

EngineState ParameterDialog::CurrentEngineState() const {
    return engine_.engineState;
}

bool ParameterDialog::ReadAllowed() const {
    return Accepts(requests_.read, CurrentEngineState());
}

bool ParameterDialog::WriteAccepted() const {
    return Accepts(requests_.write, CurrentEngineState());
}

void ParameterDialog::UpdateControls() {
    const bool options = OptionsAllowed(CurrentEngineState());
    EnableControl(kLoadProfile, options);
    EnableControl(kSaveProfile, options);
    UpdateOwnControls(options);
    EnableControl(kRead, ReadAllowed());
    EnableControl(kWrite, WriteAllowed());
    setFocus();
}

// Clearing first means that, if the request fails, no old values remain that could be taken for
// its result.
void ParameterDialog::PrepareRequest() {
    Grid().ResetStatusImages();
    ClearReadValues();
}

void ParameterDialog::PrepareWrite() {
    PrepareRequest();
    // Takes the texts of column 2 as they stand, so it has to run before the engine starts and the
    // user can edit further.
    Grid().NoteSent();
}

void ParameterDialog::ShowProfile() {
    Grid().FillWriteColumn();
    Grid().viewport()->update();
}

// An edit still open in the grid is taken (or refused) first, whatever started the request:
// a key, a button or a menu.
void ParameterDialog::ReadParameters() {
    Grid().CommitEdit();  // a read changes no value to write, so a refusal does not stop it
    if (ReadAllowed()) {
        PrepareRequest();
        StartRead();
    }
}

void ParameterDialog::WriteParameters() {
    // A refused edit stops the write here, since the cell would otherwise show one value while
    // another went out.
    if (Grid().CommitEdit() && WriteAllowed()) {
        StartWrite();
    }
}

bool ParameterDialog::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case MSG_ENGINE_STATE:
            OnEngineState(EngineStateOf(wParam), EngineStateOf(lParam));
            return true;
        case MSG_LINK_STATE:
            OnLinkState();
            return true;
        case MSG_SENSOR_DATA:
            OnSensorData();
            return true;
        case MSG_DEVICE_DATA:
            OnDeviceData();
            return true;
        case MSG_WRITE_STATUS:
            OnWriteStatus();
            return true;
        case MSG_GRID_CHANGED:
            // The grid posts 1 for the serial number and 0 for a profile value or a group's check
            // box.
            OnGridChanged(wParam == 1);
            return true;
        default:
            return false;
    }
}

void ParameterDialog::OnCommand(int id) {
    switch (id) {
        case kRead:
            ReadParameters();
            break;
        case kWrite:
            WriteParameters();
            break;
        case kLoadProfile:
            Grid().CommitEdit();
            LoadProfileFile();
            break;
        case kSaveProfile:
            Grid().CommitEdit();
            SaveProfileFile(this, settings_);
            break;
        default:  // the page's options; Enter and ESC do nothing on the page
            // Ids that belong to no option arrive here as well, so an override has to filter them.
            OnOption(id);
            break;
    }
}

void ParameterDialog::OnKey(int key) {
    if (key == VK_F1) {
        WriteParameters();
    } else if (key == VK_F2) {
        ReadParameters();
    }
}

void ParameterDialog::Activate() {
    ShowProfile();
    UpdateControls();
    // Runs even if the engine cannot take a read now, so the page never opens with values from an
    // earlier visit.
    PrepareRequest();
    // Registered before the read starts, so that its messages reach the page.
    for (const uint32_t message : PageMessages()) {
        engine_.Register(Handle(), message);
    }
    ReadParameters();
}

void ParameterDialog::Deactivate() {
    // Unregistered before the stop, so the page does not react to the state change that the stop
    // causes.
    engine_.Unregister(Handle());
    engine_.StopCurrent();
}

void ParameterDialog::OnEngineState(EngineState oldState, EngineState newState) {
    // The end of a write is recognised by leaving the write state, whatever state follows; success
    // is judged later from the write status.
    if (oldState == writeState_ && newState != writeState_) {
        OnWriteFinished();
    }
    OnEngineStateChanged();
    UpdateControls();
}

void ParameterDialog::NoteWrite(std::string source, ChangeRows rows) {
    ServiceHistory* history = ServiceHistory::Current();
    // The instrument is fixed when the write starts, so the history entry names the one the write
    // was meant for. Without a history it stays empty and nothing is recorded.
    writeInstrument_ = history != nullptr ? history->RecordingInstrument(engine_) : std::nullopt;
    writeSource_ = std::move(source);
    writeRows_ = std::move(rows);
}

bool ParameterDialog::ConfirmNotedWrite() {
    // An empty status table stands for a write that has not run; RecordNotedWrite calls the same
    // function with the real one.
    const write_preview::Preview preview = write_preview::Of(writeRows_(WriteStatusTable{}));
    if (preview.Empty()) {
        return true;
    }
    const std::string question = write_preview::QuestionText(preview, ValuesAreDefaults());
    if (ShowMessage(this, question, StringText(StringId::kCaptionWrite), PromptIcon::Question,
                    PromptButtons::OkCancel) == IDOK) {
        return true;
    }
    // With the rows gone, a later end of a write finds nothing to record for the declined one.
    writeRows_ = nullptr;
    return false;
}

void ParameterDialog::RecordNotedWrite() {
    ServiceHistory* history = ServiceHistory::Current();
    if (history != nullptr && writeInstrument_ && writeRows_) {
        const auto status = Copied(engine_, &EngineData::writeStatus);
        history->RecordChanges(*writeInstrument_, writeRows_(status), writeSource_);
    }
    // Dropped after use, so one noted write is recorded at most once.
    writeRows_ = nullptr;
}

void ParameterDialog::OnWriteFinished() {
    RecordNotedWrite();
    // A serial typed while the write ran is the next one already.
    if (ReportWriteOutcome(this, engine_) && IsChecked(kSerialIncrement) &&
        ItemWritten(engine_, serialItem_) && Grid().serial == Grid().SentSerial()) {
        StoreSerial(Grid().serial + 1);
        Grid().serial += 1;
        Grid().ShowSerial();
    }
    // Reads back at once, so the page compares against what the instrument now holds.
    PrepareRequest();
    StartRead();
}

void ParameterDialog::OnLinkState() {
    // Other link states leave the values read in place.
    if (engine_.LinkStateNow() == LinkError) {
        ClearReadValues();
    }
}

void ParameterDialog::OnGridChanged(bool serialChanged) {
    if (serialChanged) {
        StoreSerial(Grid().serial);
    } else {
        settings_.SaveProfile();  // the grid edits the settings' own profile record
    }
    // The images describe the last write and no longer fit once a value has changed.
    Grid().ResetStatusImages();
    Grid().viewport()->update();  // the marks of values that differ from those read
    UpdateControls();
}

void ParameterDialog::LoadProfileFile() {
    // The qualifier is needed because this method hides the namespace function of the same name.
    // On false the page stays as it is.
    if (parameter_page::LoadProfileFile(this, settings_)) {
        OnProfileLoaded();
        UpdateControls();
    }
}
