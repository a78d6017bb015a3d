/*
 * Runs the calibration page for one channel of the instrument. User actions become engine
 * requests, and the engine's messages come back through OnMessage. A settings read comes first;
 * its end starts the measurement loop, whose points feed the graph and the stability verdict. A
 * calibration point is bracketed by BeforePoint and AfterPoint, while witness_ holds its row until
 * it is complete and Record passes it to the service history. Channel ranges and the maintenance
 * period are remembered here because later reads may drop them from the engine's data.
 */
#include "pages/calibration/calibration_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <ctime>
#include <system_error>
#include <utility>
#include <vector>

#include "app/service_history.h"
#include "config/settings.h"
#include "config/settings_store.h"
#include "device/engine.h"
#include "device/loop_point.h"
#include "device/sensor_data.h"
#include "history/calibration_record.h"
#include "history/change_rows.h"
#include "history/history_store.h"
#include "history/reference_gas.h"
#include "modbus/register_map.h"
#include "pages/csv_save.h"
#include "pages/page_states.h"
#include "platform/hot_key_filter.h"
#include "platform/prompts.h"
#include "platform/utf8_text.h"
#include "record/record_pdf.h"
#include "resources/dialogs/calibration_layout.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"
#include "text/number_text.h"

namespace {

using namespace calibration_dialog;

// The engine messages the page subscribes to in Activate and drops in Deactivate. MSG_LOOP_OPTIONS
// and MSG_LOOP_RESTART are not among them, so their handlers check IsActive themselves.
constexpr uint32_t kPageMessages[] = {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_SENSOR_DATA,
                                      MSG_MEASUREMENTS};
constexpr size_t kGraphPoints = 64;

const FileRequest kLoopFileRequest{.save = true,
                                   .caption = {},
                                   .defaultName = "looplog.csv",
                                   .extension = "csv",
                                   .filter = "CSV files (*.csv);;All files (*.*)",
                                   .overwritePrompt = true};
// The ending of the chosen name decides the format in SaveRecord: ".csv" gives CSV, and a name
// with another ending or none gives a PDF.
const FileRequest kRecordFileRequest{.save = true,
                                     .caption = {},
                                     .defaultName = "calibration.pdf",
                                     .extension = "pdf",
                                     .filter = "PDF files (*.pdf);;CSV files (*.csv)",
                                     .overwritePrompt = true};
const FileRequest kTraceFileRequest{.save = true,
                                    .caption = {},
                                    .defaultName = "log.txt",
                                    .extension = "txt",
                                    .filter = "Text files (*.txt);;All files (*.*)",
                                    .overwritePrompt = true};

constexpr int kDriftDecimals = 2;
const QColor kStableColour(0x7c, 0xd9, 0x7c);
const QColor kUnstableColour(0xff, 0xbf, 0x40);

// Only these two kinds are checked against the value of the reference gas and need a settled
// reading. The other kinds still ask for a reference, but skip both checks.
bool IsConcentrationPoint(int32_t kind) {
    return kind == kFirstCalibrationPointKind || kind == kSecondCalibrationPointKind;
}

// A rising reading gets an explicit plus, so a drift of 1.25 is shown as "+1.25". TooFew leaves
// the switch and shares the waiting text below it.
std::string StabilityText(const Stability& stability) {
    switch (stability.verdict) {
        case StabilityVerdict::Stable:
            return std::string(StringText(StringId::kStabilityStable));
        case StabilityVerdict::Unstable: {
            const double drift = stability.driftPercentPerMinute;
            return std::string(StringText(StringId::kStabilityUnstable)) + "\n" +
                   std::string(StringText(StringId::kStabilityDrift)) + " " +
                   (drift > 0 ? "+" : "") + FormatFixed(drift, kDriftDecimals) + " " +
                   std::string(StringText(StringId::kStabilityPerMinute));
        }
        case StabilityVerdict::TooFew:
            break;
    }
    return std::string(StringText(StringId::kStabilityWaiting));
}

// What the engine holds of the sensor on a channel; nothing when it last read another one.
SensorData SensorSnapshot(Engine& engine, int channel) {
    // The data is returned by value, so callers work on their own copy after engineData has gone
    // out of scope.
    auto engineData = engine.Data();
    return engineData->channelIndex == channel ? engineData->sensorData : SensorData{};
}

// Keeps at most one panel of an array visible: the old one is hidden before the new one is shown,
// and an empty wanted just hides. The value of Kind is the index into panels. shown has to match
// the screen, because an unchanged request returns at once; a panel shown or hidden by other means
// would break that.
template <class Kind, size_t N>
void ShowPanel(const std::array<std::unique_ptr<DialogWindow>, N>& panels,
               std::optional<Kind>& shown, std::optional<Kind> wanted) {
    if (wanted == shown) {
        return;
    }
    if (shown) {
        DialogWindow& old = *panels[static_cast<size_t>(*shown)];
        old.setEnabled(false);
        old.hide();
    }
    shown = wanted;
    if (shown) {
        DialogWindow& now = *panels[static_cast<size_t>(*shown)];
        now.show();
        now.setEnabled(true);
    }
}

// error is an errno value, turned into words by the generic category. 0 means that no cause is
// known, and the line is then left out.
void ReportFileError(QWidget* page, StringId header, const std::string& path, int error) {
    std::string text = std::string(StringText(header)) + "\n" + path;
    if (error != 0) {
        text.append("\n").append(std::generic_category().message(error));
    }
    ShowMessage(page, text, StringText(StringId::kCaptionError), PromptIcon::Error);
}

}  // namespace

// A virtual call made from the TabPage constructor would not reach the overrides of this class, so
// the build is deferred and started here, once the members exist. extras_ is made only after
// BuildControls, so code that runs during the build must not use it.
CalibrationDialog::CalibrationDialog(QWidget* parent, Settings& settings, Engine& engine)
    : TabPage(kCalibrationDialogTemplate, parent, DeferBuild{}),
      engine_(engine),
      settings_(settings),
      witness_(WitnessLimitsOf(settings.Store())) {
    BuildControls();
    extras_ = std::make_unique<MoreloopSet>(engine_, Handle());
}

// The extras dialogs go first: closing them posts to this page.
CalibrationDialog::~CalibrationDialog() {
    // Deleting a null pointer does nothing, so no check for an open graph window is needed.
    delete intlogGraph_.data();  // a window of its own that follows the engine
    extras_.reset();
    engine_.Unregister(Handle());
    graph_.Destroy();
}

// Builds the file button by hand as a push button that stays down. For other controls the null
// result leaves the making to the caller.
QWidget* CalibrationDialog::CreateCustomControl(const ControlTemplate& control) {
    if (control.id != kToFile) {
        return nullptr;
    }
    auto* button = new QPushButton(Utf8(control.text), this);
    button->setCheckable(true);
    button->setAutoDefault(false);
    // Qt emits clicked for a user's click but not for setChecked. ChooseLoopFile and
    // ReportLoopFile can therefore release the button in code without starting the file choice
    // again.
    connect(button, &QPushButton::clicked, this, [this] { OnCommand(kToFile); });
    toFile_ = button;
    return button;
}

void CalibrationDialog::OnInitDialog() {
    auto* poll = ControlAs<QComboBox>(kPollPeriod);
    auto* cycle = ControlAs<QComboBox>(kCyclePeriod);
    auto* channel = ControlAs<QComboBox>(kChannel);
    {
        // Filling a combo box changes its current index, and OnChange would answer that with a
        // settings read or a loop restart. The blockers hold the signals back until the end of
        // this block.
        const QSignalBlocker quietPoll(poll);
        const QSignalBlocker quietCycle(cycle);
        const QSignalBlocker quietChannel(channel);
        // Choice() uses the index of the box as an index into this table, so the items must stay
        // in the table's order. The same holds for the cycle periods below.
        for (const uint32_t ms : kPollPeriodsMs) {
            poll->addItem(Utf8(PeriodText(ms)));
        }
        poll->setCurrentIndex(static_cast<int>(kDefaultPollPeriod));
        for (const uint32_t ms : kCyclePeriodsMs) {
            cycle->addItem(Utf8(PeriodText(ms)));
        }
        cycle->setCurrentIndex(0);
        channel->setCurrentIndex(0);
    }
    for (const int box : {kConcentration, kPlotConcentration}) {
        ControlAs<QAbstractButton>(box)->setChecked(true);
    }
    SetControlText(kHeatingOffset, Utf8(HeatingOffsetText(heatingOffsetMs_)));
    // The place controls only mark rectangles. paintEvent draws the header and the reading into
    // two of them, and the graph and the panels take their geometry from the others.
    headerRect_ = Control(kHeaderPlace)->geometry();
    readingRect_ = Control(kReadingPlace)->geometry();
    graphRect_ = Control(kGraphPlace)->geometry();

    const QRect settingsRect = Control(kSettingsPlace)->geometry();
    // The loop index is cast to the panel kind, so the enumerators must run from 0 without gaps.
    // All panels are made once and kept; SwitchPanels later chooses among them.
    for (size_t kind = 0; kind < kSettingsPanels; ++kind) {
        settingsPanels_[kind] = MakeSettingsPanel(static_cast<SettingsPanelKind>(kind), this,
                                                  engine_, settings_, Handle());
        settingsPanels_[kind]->setGeometry(settingsRect);
    }
    const QRect calibrationRect = Control(kCalibrationPlace)->geometry();
    for (size_t kind = 0; kind < kCalibrationPanels; ++kind) {
        calibrationPanels_[kind] = MakeCalibrationPanel(static_cast<CalibrationPanelKind>(kind),
                                                        this, engine_, Handle(), *this);
        calibrationPanels_[kind]->setGeometry(calibrationRect);
    }
    graph_.Create(this, graphRect_);
    // Without this the label would not paint the Window colour that ShowStability puts into its
    // palette.
    ControlAs<QLabel>(kStability)->setAutoFillBackground(true);
    ShowStability({});
}

DialogWindow* CalibrationDialog::SettingsPanel(SettingsPanelKind kind) const {
    return settingsPanels_[static_cast<size_t>(kind)].get();
}

DialogWindow* CalibrationDialog::CalibrationPanel(CalibrationPanelKind kind) const {
    return calibrationPanels_[static_cast<size_t>(kind)].get();
}

// Brings the page up to date from what the engine already holds, then subscribes, then reads. The
// read has to come last: its end arrives as MSG_ENGINE_STATE and starts the loop, so a read begun
// before Register could end unheard.
void CalibrationDialog::Activate() {
    NoteInstrument();
    RefreshControls();
    RefreshTexts();
    RebuildSeries();
    RefreshPoints();
    SwitchPanels();
    for (const uint32_t message : kPageMessages) {
        engine_.Register(Handle(), message);
    }
    ReadSettings();
}

// Leaving the page stops the loop and lets go of its files; the instrument reads its
// sensor list again, as after the other sensor pages.
void CalibrationDialog::Deactivate() {
    // Unsubscribing comes first because the calls below change the engine's state, and a state
    // message could make OnMessage start the loop again on a page being left.
    engine_.Unregister(Handle());
    EndWitnessing();
    engine_.StopCurrent();
    if (engine_.Channel().TraceOpen()) {
        engine_.Channel().CloseTrace();
    }
    engine_.CloseLoopLog();
    engine_.ReadSensorList();
    HidePanels();
    // Must be asked before CloseAll, after which no dialog is open. When it is true, a later
    // settings read that ends on the page's channel opens the dialog again.
    reopenExtras_ = extras_->AnyOpen();
    extras_->CloseAll();
    delete intlogGraph_.data();
}

bool CalibrationDialog::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case MSG_ENGINE_STATE: {
            RefreshControls();
            // wParam carries the state that has just ended and lParam the new one. The loop is
            // started again only when the engine is back at Idle, not when one operation leads
            // straight into another.
            const EngineState ended = EngineStateOf(wParam);
            const bool idle = EngineStateOf(lParam) == EngineState::Idle;
            if (idle && ended == EngineState::ReadSensorSettings) {
                // A read that failed before it reached the channel leaves nothing to poll.
                if (!EngineOnPageChannel()) {
                    // RestartLoop would find the engine on another channel and ask for the same
                    // read again, so a sensor that does not answer would be read without end.
                    return true;
                }
                if (reopenExtras_) {
                    OpenExtras();
                }
                RestartLoop();
            } else if (idle && (ended == EngineState::ReadInternalSettings ||
                                ended == EngineState::WriteInternalSettings)) {
                RestartLoop();
            } else if (ended == EngineState::FactoryLoad || ended == EngineState::FactorySave) {
                // The outcome is fetched before ReadSettings starts a new operation. The loop is
                // not restarted here: the end of that read does it, after the settings have been
                // fetched afresh.
                ReportFactoryOutcome();
                ReadSettings();
            }
            return true;
        }
        case MSG_LINK_STATE:
            // A calibration point handed to the loop or taken by it holds the factory buttons.
            RefreshControls();
            // Over a lost link the reading as left cannot arrive, so a point still waiting for it
            // is closed now.
            if (engine_.LinkStateNow() == LinkError || engine_.LinkStateNow() == OpenFailed) {
                EndWitnessing();
            }
            return true;
        case MSG_SENSOR_DATA: {
            NoteInstrument();
            RefreshTexts();
            SwitchPanels();
            const SensorKind sensor = Sensor();
            // While the type is unknown, as during a read, an open dialog is left alone.
            if (sensor.typeKnown) {  // the dialog of another type goes
                CloseExtrasBut(MoreloopOf(sensor.type));
            }
            return true;
        }
        case MSG_MEASUREMENTS:
            RefreshPoints();
            RefreshStability();
            // Errors are looked at only while the button is down. ReportLoopFile releases it, so
            // the next points do not report the same failure again.
            if (toFile_->isChecked()) {
                ReportLoopFile(loopFilePath_);
            }
            return true;
        case MSG_LOOP_OPTIONS:
            // wParam is a set of flags, and one message may ask for both the restart and the new
            // series, hence two separate tests.
            if (IsActive() && (wParam & kLoopOptionsRestart) != 0) {
                RestartLoop();
            }
            if (IsActive() && (wParam & kLoopOptionsSeries) != 0) {
                RebuildSeries();
            }
            return true;
        case MSG_LOOP_RESTART:
            if (IsActive()) {
                RestartLoop();
            }
            return true;
        case MSG_HEATER_LOG_SHOWN:
            // The heater log takes the sensor's line and its heater: nothing else is polled
            // meanwhile, and no cyclic heating runs.
            ControlAs<QAbstractButton>(kConcentration)->setChecked(false);
            ControlAs<QAbstractButton>(kCyclic)->setChecked(false);
            extras_->ClearPollFlags();
            RefreshControls();
            // RestartLoop reads the boxes and the poll flags, so they are cleared above before it
            // runs; in another order the old choice would go to the engine once more.
            RestartLoop();
            RebuildSeries();
            return true;
        case MSG_HEATER_LOG_GRAPH:
            OpenIntlogGraph(intlogGraph_, engine_, mapToGlobal(QPoint(0, 0)));
            return true;
        default:
            return false;
    }
}

void CalibrationDialog::OnCommand(int id) {
    switch (id) {
        case kReread:
            ReadSettings();
            break;
        case kConcentration:
            RestartLoop();
            RebuildSeries();
            break;
        // Plotting changes only what the graph draws, so the loop is left running undisturbed.
        case kPlotConcentration:
            RebuildSeries();
            break;
        case kCyclic:
            RefreshControls();
            RestartLoop();
            break;
        case kHeatingLess:
            ChangeHeatingOffset(-1);
            break;
        case kHeatingMore:
            ChangeHeatingOffset(1);
            break;
        case kToFile:
            ChooseLoopFile();
            break;
        case kMore:
            OpenExtras();
            break;
        case kTrace:
            SwitchTrace();
            break;
        case kFactorySave:
            Factory(true);
            break;
        case kFactoryLoad:
            Factory(false);
            break;
        case kRecord:
            SaveRecord();
            break;
        default:  // Enter and ESC never close the page
            break;
    }
}

void CalibrationDialog::OnChange(int id) {
    if (id == kChannel) {
        // A reading as left can only come from the channel the point was taken on. A waiting point
        // is therefore closed before the read moves on to the new channel.
        EndWitnessing();
        ReadSettings();
    } else if (id == kPollPeriod || id == kCyclePeriod) {
        RestartLoop();
    }
}

void CalibrationDialog::OnKey(int key) {
    if (key == VK_F2) {
        ReadCommand();
    }
}

void CalibrationDialog::ReadCommand() {
    ReadSettings();
}

SensorKind CalibrationDialog::Sensor() const {
    return SensorKindOf(SensorSnapshot(engine_, Channel()));
}

// The channel counts from 0. A combo box without a selection reports -1, which becomes 0 so that
// the result can index ranges_.
int CalibrationDialog::Channel() const {
    return std::max(ControlAs<QComboBox>(kChannel)->currentIndex(), 0);
}

// Gathers what the page's controls say into one value. A period box without a valid selection
// keeps the default period of LoopChoice, since index -1 must not reach the tables.
LoopChoice CalibrationDialog::Choice() const {
    LoopChoice choice;
    choice.concentration = IsChecked(kConcentration);
    choice.cyclic = IsChecked(kCyclic);
    choice.toFile = toFile_->isChecked();
    choice.filePath = loopFilePath_;
    const int poll = ControlAs<QComboBox>(kPollPeriod)->currentIndex();
    if (poll >= 0 && static_cast<size_t>(poll) < kPollPeriodsMs.size()) {
        choice.pollPeriodMs = kPollPeriodsMs[static_cast<size_t>(poll)];
    }
    const int cycle = ControlAs<QComboBox>(kCyclePeriod)->currentIndex();
    if (cycle >= 0 && static_cast<size_t>(cycle) < kCyclePeriodsMs.size()) {
        choice.cyclePeriodMs = kCyclePeriodsMs[static_cast<size_t>(cycle)];
    }
    choice.heatingOffsetMs = heatingOffsetMs_;
    return choice;
}

// Derives what is enabled from four inputs: the engine's state, the sensor, the cyclic box and a
// pending loop point. Call it after a change to one of them, and after a refused request, so that
// the controls show the state the engine is really in.
void CalibrationDialog::RefreshControls() {
    const CalibrationControlStates states = ControlStatesOf(
        engine_.engineState, Sensor(), IsChecked(kCyclic), engine_.IsLoopPointPending());
    EnableControl(kChannel, states.channel);
    EnableControl(kReread, states.channel);
    EnableControl(kConcentration, states.concentration);
    EnableControl(kPlotConcentration, states.concentration);
    for (const int id : {kCyclic, kHeatingLess, kHeatingMore, kHeatingOffset, kHeatingLabel}) {
        EnableControl(id, states.cyclic);
    }
    EnableControl(kCyclePeriod, states.cyclePeriod);
    EnableControl(kPollPeriod, states.pollPeriod);
    EnableControl(kMore, states.more);
    EnableControl(kFactorySave, states.factory);
    EnableControl(kFactoryLoad, states.factory);
    // The caption asks the channel itself whether a trace is open, so it is also right after
    // Deactivate has closed the trace.
    const StringId trace =
        engine_.Channel().TraceOpen() ? StringId::kTraceStop : StringId::kTraceStart;
    SetControlText(kTrace, Utf8(trace));
    // The page takes the focus itself at the end, so a box or button that had it does not keep it
    // after a refresh.
    setFocus();
}

void CalibrationDialog::RefreshTexts() {
    const SensorData snapshot = SensorSnapshot(engine_, Channel());
    const QString header = Utf8(HeaderText(snapshot));
    const QString reading = Utf8(ReadingText(snapshot));
    // Only a text that changed is repainted, and only its own rectangle, because this runs with
    // each sensor data message.
    if (header != header_) {
        header_ = header;
        headerDraw_.Reset();
        update(headerRect_);
    }
    if (reading != reading_) {
        // Going from 9.9 to 10.1 makes the text one character longer, so the font is fitted again;
        // going from 10.1 to 10.2 keeps the font. A shorter text resets it as well.
        if (reading.size() != reading_.size()) {
            readingDraw_.Reset();  // a longer text needs a smaller font
        }
        reading_ = reading;
        update(readingRect_);
    }
}

void CalibrationDialog::paintEvent(QPaintEvent* event) {
    // The base paints first so that both texts end up on top of it.
    TabPage::paintEvent(event);
    QPainter painter(this);
    headerDraw_.DrawBox(painter, headerRect_, header_, palette());
    readingDraw_.DrawBox(painter, readingRect_, reading_, palette());
}

// Panels follow the type of the sensor the engine read last; while it is not known
// (before a read, or while another channel is read) none is shown.
void CalibrationDialog::SwitchPanels() {
    const SensorKind sensor = Sensor();
    ShowPanel(settingsPanels_, shownSettings_,
              sensor.typeKnown ? std::optional(SettingsPanelOf(sensor.type)) : std::nullopt);
    // CalibrationPanelOf may itself give nothing: a known type has a settings panel but need not
    // have a calibration panel.
    ShowPanel(calibrationPanels_, shownCalibration_,
              sensor.typeKnown ? CalibrationPanelOf(sensor.type) : std::nullopt);
}

void CalibrationDialog::HidePanels() {
    // The kind is named here because the compiler cannot deduce it from a bare nullopt.
    ShowPanel<SettingsPanelKind>(settingsPanels_, shownSettings_, std::nullopt);
    ShowPanel<CalibrationPanelKind>(calibrationPanels_, shownCalibration_, std::nullopt);
}

// Chooses the curves of the graph. The concentration is drawn only when it is both polled and
// marked for plotting, and the values of an extras dialog only while one is open and the sensor
// has extras.
void CalibrationDialog::RebuildSeries() {
    std::vector<int> extras;
    const std::optional<MoreloopKind> first = extras_->FirstOpen();
    if (first && Sensor().extras) {
        extras = extras_->GraphValues(*first);
    }
    const bool plotted = IsChecked(kConcentration) && IsChecked(kPlotConcentration);
    graph_.SetSeries(GraphSeries(plotted, extras), -1);
}

void CalibrationDialog::RefreshPoints() {
    std::vector<SensorCalibrationLoopMeasurementsPoint> newest;
    engine_.CopyLoopMeasurements(kGraphPoints, newest);
    // The copied points replace the old ones as a whole, so the graph holds no more than the
    // newest kGraphPoints asked for.
    graph_.points.assign(newest.begin(), newest.end());
    graph_.Update();
}

// The loop polls the channel the engine read last: while that is not the page's (its read
// failed), the page's channel is read first, and the loop follows that read.
void CalibrationDialog::RestartLoop() {
    if (!EngineOnPageChannel()) {
        ReadSettings();
        return;
    }
    const SensorKind sensor = Sensor();
    // The page's own choice forms the base, and an open extras dialog then adds its poll options
    // to the same settings. The engine gets the result in one call.
    LoopSettings settings = LoopSettingsOf(Choice(), sensor);
    const std::optional<MoreloopKind> first = extras_->FirstOpen();
    if (first && sensor.extras) {
        extras_->ApplyPollOptions(*first, settings);
    }
    // The engine may refuse the loop; the controls are then set again from its actual state.
    if (!engine_.SetCalibrationLoop(settings)) {
        RefreshControls();
        return;
    }
    // Looking at once tells the user of a file that cannot be made before the first point arrives.
    // Failures that come later are found with MSG_MEASUREMENTS.
    if (settings.writeFile != 0 && RequestsPolling(settings)) {
        ReportLoopFile(settings.filePath);
    }
}

// A loop file that cannot be made, or that stopped taking points, is reported once: the box
// is released and the loop goes on without it.
void CalibrationDialog::ReportLoopFile(const std::string& path) {
    int error = 0;
    bool stopped = false;
    {
        // Both values are copied in a block of their own so that engineData is let go before the
        // message box opens.
        auto engineData = engine_.Data();
        error = engineData->loopFileError;
        stopped = engineData->loopFileStopped;
    }
    if (error == 0) {
        return;
    }
    // Released before the report: messages may still arrive while the box is open, and
    // MSG_MEASUREMENTS would report the same error again if the button were still down.
    toFile_->setChecked(false);
    ReportFileError(this, stopped ? StringId::kLoopFileStopped : StringId::kFileSaveFailed, path,
                    error);
    loopFilePath_.clear();  // after the report: path may be this very text
}

// Does nothing while the engine's state does not accept a read, so callers need not check first.
// The controls are refreshed here only when an accepted read could not start; otherwise the
// engine's state messages do it.
void CalibrationDialog::ReadSettings() {
    if (Accepts(EngineRequest::ReadSensorSettings, engine_.engineState) &&
        !engine_.ReadSensorSettings(Channel())) {
        RefreshControls();
    }
}

// At most one dialog is open: the one of the sensor's type.
void CalibrationDialog::OpenExtras() {
    const SensorKind sensor = Sensor();
    if (!sensor.typeKnown) {
        return;
    }
    const std::optional<MoreloopKind> wanted = MoreloopOf(sensor.type);
    CloseExtrasBut(wanted);
    if (wanted) {
        extras_->Open(*wanted, mapToGlobal(graphRect_.bottomLeft()), this);
    }
}

void CalibrationDialog::CloseExtrasBut(std::optional<MoreloopKind> kept) {
    for (size_t kind = 0; kind < kMoreloopKinds; ++kind) {
        // An empty kept differs from each kind, so all dialogs are closed when the sensor's type
        // has none.
        if (static_cast<MoreloopKind>(kind) != kept) {
            extras_->Close(static_cast<MoreloopKind>(kind));
        }
    }
}

void CalibrationDialog::ChangeHeatingOffset(int direction) {
    // The offset is changed first because RestartLoop picks it up through Choice().
    heatingOffsetMs_ = StepHeatingOffset(heatingOffsetMs_, direction);
    SetControlText(kHeatingOffset, Utf8(HeatingOffsetText(heatingOffsetMs_)));
    RestartLoop();
}

void CalibrationDialog::ChooseLoopFile() {
    // The click has already switched the button, so a checked button means that a file is wanted
    // now. Cancelling the prompt releases it again, and the loop then restarts without a file.
    if (toFile_->isChecked()) {
        const std::optional<std::string> path = CurrentPrompts().File(this, kLoopFileRequest);
        if (path) {
            loopFilePath_ = *path;
        } else {
            toFile_->setChecked(false);
        }
    }
    RestartLoop();
}

void CalibrationDialog::SwitchTrace() {
    if (engine_.Channel().TraceOpen()) {
        engine_.Channel().CloseTrace();
    } else if (const auto path = CurrentPrompts().File(this, kTraceFileRequest)) {
        if (!engine_.Channel().OpenTrace(*path)) {
            ReportFileError(this, StringId::kFileSaveFailed, *path, 0);
        }
    }
    RefreshControls();
}

// Both operations overwrite something on the sensor: each is confirmed first.
void CalibrationDialog::Factory(bool save) {
    const StringId question = save ? StringId::kConfirmFactorySave : StringId::kConfirmFactoryLoad;
    const int answer =
        ShowMessage(this, StringText(question), StringText(StringId::kCaptionWarning),
                    PromptIcon::Warning, PromptButtons::OkCancel);
    if (answer != IDOK) {
        return;
    }
    const bool started = save ? engine_.FactorySave(Channel()) : engine_.FactoryLoad(Channel());
    if (!started) {
        RefreshControls();
        return;
    }
    // Set only after the command has started, because ReportFactoryOutcome takes a set value to
    // mean that this page has an outcome to report.
    factorySave_ = save;
}

// The sensor answers a factory command with nothing to show: a refusal is told in words.
void CalibrationDialog::ReportFactoryOutcome() {
    // factorySave_ is true for a save, false for a load and empty when this page started neither.
    // Emptying it here makes each command report once.
    const std::optional<bool> save = std::exchange(factorySave_, std::nullopt);
    if (!save) {
        return;
    }
    bool accepted = false;
    SensorData sensor;
    {
        auto engineData = engine_.Data();
        accepted = engineData->commandAccepted;
        sensor = engineData->sensorData;
    }
    // A refused command is recorded too, with accepted set to false.
    if (ServiceHistory* history = ServiceHistory::Current()) {
        history->RecordCalibration(
            engine_, CalibrationOf(Channel(), sensor, *save ? kFactorySavePoint : kFactoryLoadPoint,
                                   "", accepted));
    }
    if (!accepted) {
        const StringId text = *save ? StringId::kFactorySaveRefused : StringId::kFactoryLoadRefused;
        ShowMessage(this, StringText(text), StringText(StringId::kCaptionError), PromptIcon::Error);
    }
}

bool CalibrationDialog::EngineOnPageChannel() const {
    auto engineData = engine_.Data();
    return engineData->channelIndex == Channel();
}

void CalibrationDialog::RefreshStability() {
    // Judges how settled the newest points are and shows the verdict. Runs with each measurement
    // message.
    const StabilityLimits& limits = witness_.Limits().stability;
    // The points come no faster than the period: as many as it fits into the window cover it.
    const LoopChoice choice = Choice();
    // In cyclic heating the points follow the cycle period, not the poll period. Both period
    // tables must hold values above 0, as the period divides the window.
    const double periodSeconds =
        (choice.cyclic ? choice.cyclePeriodMs : choice.pollPeriodMs) / 1000.0;
    // A window of 10 s at a period of 3 s gives 10 / 3 = 3.33, rounded up to 4, and with the 2
    // spare points 6 are asked for. kMaxLoopPoints caps the number below.
    const auto wanted = static_cast<size_t>(std::ceil(limits.windowSeconds / periodSeconds)) + 2;
    std::vector<SensorCalibrationLoopMeasurementsPoint> newest;
    engine_.CopyLoopMeasurements(std::min(wanted, kMaxLoopPoints), newest);
    const SensorCalibrationLoopMeasurements points(newest.begin(), newest.end());
    const Stability stability = AssessStability(SlotValues(points, loop_slot::kConcentration),
                                                RangeOfChannel().Span(), limits);
    // The witness sees each new verdict and hands back a row once the point it holds is complete;
    // only then is the point recorded.
    if (const auto row = witness_.Assess(stability, LoopClockMs())) {
        Record(*row);
    }
    ShowStability(stability);
}

void CalibrationDialog::ShowStability(const Stability& stability) {
    auto* label = ControlAs<QLabel>(kStability);
    label->setText(Utf8(StabilityText(stability)));
    // Starting from the page's palette takes the colour off again when the verdict falls back to
    // TooFew.
    QPalette colours = palette();
    if (stability.verdict != StabilityVerdict::TooFew) {
        colours.setColor(QPalette::Window, stability.verdict == StabilityVerdict::Stable
                                               ? kStableColour
                                               : kUnstableColour);
        // Both verdict colours are light, so the text is set to black whatever the theme's own
        // text colour is.
        colours.setColor(QPalette::WindowText, Qt::black);
    }
    label->setPalette(colours);
}

// Before each point its reference is asked for, and a doubtful one confirmed; a concentration
// point taken while the reading has not settled is confirmed first.
bool CalibrationDialog::BeforePoint(int32_t kind, const std::string& value) {
    if (!ReferenceAccepted(kind, value)) {
        return false;
    }
    const bool watched = IsConcentrationPoint(kind);
    // Anything but Stable leads to the question, so it is also asked while there are too few
    // points for a verdict.
    if (watched && witness_.Current().verdict != StabilityVerdict::Stable &&
        ShowMessage(this, StringText(StringId::kConfirmUnstable),
                    StringText(StringId::kCaptionWarning), PromptIcon::Warning,
                    PromptButtons::OkCancel) != IDOK) {
        return false;
    }
    // Reached only after the questions were accepted, so a declined point leaves the witness as it
    // was.
    witness_.TakeAsFound(watched);
    return true;
}

// An expired cylinder, another analyte or units than the channel's, or a value far from the
// cylinder's each need the engineer's word, which the record then shows.
bool CalibrationDialog::ReferenceAccepted(int32_t kind, const std::string& value) {
    // Warnings of an earlier point must not end up in the record of this one. reference_ is
    // replaced as well, and AfterPoint reads both.
    referenceWarnings_.clear();
    reference_ = AskReferenceGas(this, settings_.Store(), RangeOfChannel());
    if (!reference_) {
        return false;
    }
    if (!IsConcentrationPoint(kind)) {
        return true;
    }
    const double tolerance =
        CalibrationSetting(settings_.Store(), "Tolerance", kDefaultTolerancePercent);
    const auto warnings =
        CheckReference(*reference_, RangeOfChannel(), value, tolerance, std::time(nullptr));
    if (warnings.empty()) {
        return true;
    }
    const std::string text = ReferenceWarningsText(warnings);
    const std::string question = std::string(StringText(StringId::kReferenceDoubt)) + "\n" + text +
                                 "\n" + std::string(StringText(StringId::kReferenceGoOn));
    if (ShowMessage(this, question, StringText(StringId::kCaptionWarning), PromptIcon::Warning,
                    PromptButtons::OkCancel) != IDOK) {
        return false;
    }
    // Kept only once the engineer has agreed to go on; AfterPoint copies the text into the row.
    referenceWarnings_ = text;
    return true;
}

// Completes the row of a finished point with the channel, the reference, the maintenance period
// and the chamber climate, then gives it to the witness. The witness either returns it for
// recording at once or keeps it until the reading as left has come.
void CalibrationDialog::AfterPoint(CalibrationRow row) {
    ApplyChannel(RangeOfChannel(), row);
    if (reference_) {
        ApplyReference(*reference_, row);
        row.referenceWarnings = referenceWarnings_;
    }
    // Called before maintenanceDays_ is used, so that the row gets the newest value, and before
    // the block below takes engineData for itself.
    NoteInstrument();
    row.maintenanceDays = maintenanceDays_;
    {
        auto engineData = engine_.Data();
        ChamberClimateOf(engineData->deviceData, row);
    }
    if (const auto done = witness_.PointEnded(std::move(row), LoopClockMs())) {
        Record(*done);
    }
}

// A point still waiting for its reading as left is recorded without it, and the engineer told.
void CalibrationDialog::EndWitnessing() {
    // Interrupt gives a row only when a point is waiting, so without one this method does nothing
    // and shows no message.
    if (const auto row = witness_.Interrupt()) {
        Record(*row);
        ShowMessage(this, StringText(StringId::kRecordLinkLost),
                    StringText(StringId::kCaptionWarning), PromptIcon::Warning);
    }
}

// The page's own reads start afresh and forget the device block, and the settings read leaves
// the passport's range unread: the maintenance period and each channel's range are kept as last
// read (by the measurement poll, a device or a sensor read), never cleared by a read.
void CalibrationDialog::NoteInstrument() {
    auto engineData = engine_.Data();
    const DeviceData& device = engineData->deviceData;
    if (device.deviceBlockValid) {
        maintenanceDays_ = DeviceBlockWord(device.deviceBlock, kMaintenancePeriodWord);
    }
    for (size_t channel = 0; channel < kMaxChannels; ++channel) {
        // The passport counts only for the channel the engine read last, and only when both CH and
        // CL were read. Without it the range comes from the channel's device block; with neither,
        // the remembered range stays untouched.
        const bool passport = engineData->channelIndex == static_cast<int>(channel) &&
                              engineData->sensorData.CH.valid != 0 &&
                              engineData->sensorData.CL.valid != 0;
        if (!passport && !device.channelValid[channel]) {
            continue;
        }
        const SensorRange range = SensorRangeOf(
            passport ? engineData->sensorData : SensorData{},
            device.channelValid[channel] ? device.channelBlocks[channel] : RawBlock{});
        // A range without a positive span is not stored, so an unusable read cannot replace a good
        // range kept from before.
        if (range.Span() > 0) {
            ranges_[channel] = range;
        }
    }
}

SensorRange CalibrationDialog::RangeOfChannel() const {
    // A channel whose range has not been read yet gives a default SensorRange, so callers must
    // cope with one.
    return ranges_[static_cast<size_t>(Channel())].value_or(SensorRange{});
}

void CalibrationDialog::Record(const CalibrationRow& row) {
    // Without a current service history the row is dropped without a message.
    if (ServiceHistory* history = ServiceHistory::Current()) {
        history->RecordCalibration(engine_, row);
    }
}

// The record of the page's channel from the history: a PDF, or CSV for a name ending ".csv".
void CalibrationDialog::SaveRecord() {
    ServiceHistory* history = ServiceHistory::Current();
    const auto instrument = history != nullptr ? history->Instrument(engine_) : std::nullopt;
    std::optional<CalibrationRecord> record;
    if (instrument && history->Path()) {
        history->Flush();  // the points just taken are in the file
        HistoryStore store(*history->Path(), HistoryStore::Mode::Read);
        auto rows = store.Calibrations({instrument->serial, {}, {}, {}});
        // The point still waiting for its reading as left belongs in the record, marked so.
        if (const auto& waiting = witness_.WaitingRow()) {
            // The waiting point has not been recorded yet, so it gets id 0 and the present time.
            // Only this copy is marked as waiting; the row held by the witness stays unchanged for
            // its later recording.
            CalibrationEntry entry{.id = 0,
                                   .time = std::time(nullptr),
                                   .serial = instrument->serial,
                                   .calibration = *waiting,
                                   .source = {}};
            entry.calibration.asLeftState = kWaitingState;
            rows.insert(rows.begin(), std::move(entry));
        }
        record = BuildCalibrationRecord(
            *instrument, rows,
            {static_cast<int32_t>(Channel() + 1), std::nullopt,
             CalibrationSetting(settings_.Store(), "Tolerance", kDefaultTolerancePercent)});
    }
    // Without a history, a known instrument or a history file there is no record. This is told
    // before a file name is asked for.
    if (!record) {
        ShowMessage(this, StringText(StringId::kRecordNothing),
                    StringText(StringId::kCaptionWarning), PromptIcon::Warning);
        return;
    }
    const auto path = CurrentPrompts().File(this, kRecordFileRequest);
    if (!path) {
        return;
    }
    if (path->ends_with(".csv")) {
        SaveFileBytes(this, *path, CalibrationRecordCsv(*record));
    } else if (!WriteRecordPdf(CalibrationRecordHtml(*record), *path)) {
        ShowMessage(this, std::string(StringText(StringId::kRecordSaveFailed)) + "\n" + *path,
                    StringText(StringId::kCaptionError), PromptIcon::Error);
    }
}
