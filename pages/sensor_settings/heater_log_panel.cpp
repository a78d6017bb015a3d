/*
 * Runs the heater log panel: it switches the heater, reads and writes its temperature, PID and log
 * parameters, and starts, reads and saves a logging run. Commands become engine requests, and
 * results come back as messages and through ShowValues. The grid mirrors the engine's log and is
 * brought up to date on MSG_INTLOG, while saving copies the log from the engine again.
 * HeaterLogCodes translates between the sensor's quantity codes, list entries and names. The
 * common work is in IntdlgLog; its two subclasses decide which button starts a run, when it may,
 * what is sent and how success is told.
 */
#include "pages/sensor_settings/heater_log_panel.h"

#include <QComboBox>
#include <QStyle>
#include <algorithm>

#include "device/engine.h"
#include "device/engine_requests.h"
#include "domain/csv_text.h"
#include "domain/sensor_type.h"
#include "pages/csv_save.h"
#include "pages/page_states.h"
#include "pages/sensor_settings/setting_rows.h"
#include "platform/grid_list_ctrl.h"
#include "platform/number_field.h"
#include "platform/prompts.h"
#include "platform/utf8_text.h"
#include "platform/window_handles.h"
#include "resources/dialogs/settings_panels_layout.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"
#include "text/number_text.h"

namespace {

using namespace settings_panels_dialog;

constexpr const char* kFileName = "intlog.csv";
constexpr int kHeaterSwitchKind = 18;
constexpr int kPidReadIndex = 29;
constexpr int kPidWriteKind = 30;
constexpr int kLogParametersReadIndex = 33;
constexpr int kLogStartKind = 37;
// Sent to switch the heater off and on.
constexpr std::string_view kHeaterOff = "0";
constexpr std::string_view kHeaterOn = "2";
// The periods beyond this code are none of the list's.
constexpr int kMaxPeriodCode = 99;

// The grid's visible columns: the record's number, then its values.
constexpr int kNumberColumn = 1;
constexpr int kFirstValueColumn = 2;
constexpr int kNumberWidth = 50;

// The powered-heater sensor has no code 1.
constexpr LoggedQuantity kSemiQuantities[] = {{0, StringId::kLogNothing, -1},
                                              {1, StringId::kLogLayerVoltage, 7},
                                              {2, StringId::kLogShuntVoltage, 5},
                                              {3, StringId::kLogHeaterVoltage, 6},
                                              {4, StringId::kLogPwm, 9},
                                              {5, StringId::kLogSensorResistance, 4},
                                              {6, StringId::kLogHeaterResistance, 8}};
// Position and code differ here: entry 1 is code 2. Lists must therefore be translated by EntryOf
// and CodeOf. The entry for code 0 has to stay first, as both fall back on it.
constexpr LoggedQuantity kPowerQuantities[] = {
    {0, StringId::kLogNothing, -1},         {2, StringId::kLogKeyAdc, 18},
    {3, StringId::kLogAmplifierAdc, 19},    {4, StringId::kLogPwm, 9},
    {5, StringId::kLogHeaterResistance, 8}, {6, StringId::kLogHeaterTemperature, 3}};

// Both tables live as long as the program, so the pointers from HeaterLogCodesOf stay valid.
const HeaterLogCodes kSemiCodes{kSemiQuantities};
const HeaterLogCodes kPowerCodes{kPowerQuantities};

InternalWriteRequest OneTextRequest(int kind, std::string text) {
    InternalWriteRequest request;
    request.kind = kind;
    request.text1 = std::move(text);
    return request;
}

// Works on its own copy and replaces every point: "12.5" becomes "12,5".
std::string DecimalCommas(std::string text) {
    std::ranges::replace(text, '.', ',');
    return text;
}

// The names of the logged quantities, in parameter order.
std::vector<std::string_view> LoggedNames(const SensorData& sensor, const HeaterLogCodes& codes) {
    std::vector<std::string_view> names;
    // The fourth code is the period, not a quantity, so the loop must end before it.
    const std::array<int, 4> parameters = LogParameterCodes(sensor);
    for (size_t k = 0; k < kIntlogFields; ++k) {
        // Unused quantities leave no gap: codes 5, 0, 4 give two names. A code the table does not
        // offer still takes a place, with an empty name.
        if (parameters[k] != 0) {
            names.push_back(codes.NameOf(parameters[k]));
        }
    }
    return names;
}

// The first period not below the code's, none for a code beyond the list.
int PeriodEntry(int code) {
    if (code > kMaxPeriodCode) {
        return -1;
    }
    // The code is one less than the period in milliseconds, so code 9 looks for the first period
    // of at least 10 ms. The list has to ascend and reach 100 ms, the most a code of 99 asks for;
    // otherwise the result would lie past its end.
    const auto found =
        std::ranges::find_if(kLogPeriodsMs, [code](int ms) { return ms >= code + 1; });
    return static_cast<int>(found - std::begin(kLogPeriodsMs));
}

}  // namespace

// A code not offered selects entry 0, "nothing". In the powered-heater table code 2 gives entry 1,
// and code 1 gives entry 0.
int HeaterLogCodes::EntryOf(int code) const {
    const auto found = std::ranges::find(offered, code, &LoggedQuantity::code);
    return found == offered.end() ? 0 : static_cast<int>(found - offered.begin());
}

// The reverse of EntryOf. A list without a choice reports -1, which gives code 0 like any entry
// outside the table.
int HeaterLogCodes::CodeOf(int entry) const {
    return entry > 0 && static_cast<size_t>(entry) < offered.size()
               ? offered[static_cast<size_t>(entry)].code
               : 0;
}

std::string_view HeaterLogCodes::NameOf(int code) const {
    const auto found = std::ranges::find(offered, code, &LoggedQuantity::code);
    return found == offered.end() ? std::string_view() : StringText(found->name);
}

// The result is -1 both for an unknown code and for code 0, whose table entry holds -1.
int HeaterLogCodes::GraphIndexOf(int code) const {
    const auto found = std::ranges::find(offered, code, &LoggedQuantity::code);
    return found == offered.end() ? -1 : found->graphIndex;
}

// Gives null for any other sensor type, so the caller must test the result before use.
const HeaterLogCodes* HeaterLogCodesOf(int sensorType) {
    if (sensorType == kSensorSemi) {
        return &kSemiCodes;
    }
    return sensorType == kSensorTcatPwr ? &kPowerCodes : nullptr;
}

// The first three are quantity codes and the fourth is the period code. LP.valid is not looked at
// here, so callers have to check it before they rely on the result.
std::array<int, 4> LogParameterCodes(const SensorData& sensor) {
    std::array<int, 4> codes{};
    for (size_t k = 0; k < codes.size(); ++k) {
        codes[k] = ParseIntText(sensor.LP.texts[k]);
    }
    return codes;
}

// Writes the PID line, then the quantity names, then one line per record. The first two are left
// out when their entry is not valid, and the names also when no quantity is logged.
std::string HeaterLogCsv(const SensorIntlog& log, const SensorData& sensor,
                         const HeaterLogCodes& codes) {
    CsvText csv;
    if (sensor.PI.valid != 0) {
        const auto& pid = sensor.PI.texts;
        // The line is one field. P 1.5, I 0.2 and D 0 give "PID P:1,5 I:0,2 D:0".
        std::string line = "PID";
        for (const auto& [label, text] :
             {std::pair{" P:", &pid[0]}, {" I:", &pid[1]}, {" D:", &pid[2]}}) {
            line.append(label).append(*text);
        }
        csv.AddLine({DecimalCommas(std::move(line))});
    }
    if (sensor.LP.valid != 0) {
        const std::vector<std::string_view> names = LoggedNames(sensor, codes);
        if (!names.empty()) {
            csv.AddLine(names);
        }
    }
    for (const SensorIntlogRecord& record : log) {
        std::vector<std::string> values;
        for (const std::string& text : record.texts) {
            // Empty texts are skipped, as LoggedNames skips unused quantities, so values and names
            // both start from the left. A record with no text at all adds no line.
            if (!text.empty()) {
                values.push_back(DecimalCommas(text));
            }
        }
        if (!values.empty()) {
            // The views point into values, so they are made only once it is complete; a later
            // push_back could move the strings.
            const std::vector<std::string_view> fields(values.begin(), values.end());
            csv.AddLine(fields);
        }
    }
    return csv.Text();
}

IntdlgLog::IntdlgLog(const DialogTemplate& layout, const HeaterLogCodes& codes, QWidget* parent,
                     Engine& engine, WindowHandle page)
    : SettingsWindow(layout, parent, Kind::Child, engine, DeferBuild{}),
      codes_(codes),
      page_(page) {
    // Called here and not in the base constructor, where a virtual call would not yet reach this
    // class's CreateCustomControl and list_ would not be made.
    BuildControls();
}

QWidget* IntdlgLog::CreateCustomControl(const ControlTemplate& control) {
    if (control.id == kLogList) {
        // The control is a child of this window, which deletes it; list_ only points to it.
        list_ = new GridListCtrl(this);
        return list_;
    }
    return nullptr;
}

void IntdlgLog::OnInitDialog() {
    for (const int id : kLogParameterLists) {
        auto* list = ControlAs<QComboBox>(id);
        // Added in table order, so that a list index is the entry EntryOf and CodeOf work with.
        for (const LoggedQuantity& quantity : codes_.offered) {
            list->addItem(Utf8(quantity.name));
        }
    }
    auto* periods = ControlAs<QComboBox>(kLogPeriodList);
    // The index in this list is also the index in kLogPeriodsMs, which PeriodEntry and
    // LogParametersRequest rely on.
    for (const int period : kLogPeriodsMs) {
        periods->addItem(Utf8(FillText(StringId::kMilliseconds, {int64_t{period}})));
    }
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    // Room for the vertical scroll bar is kept free, so that its appearance does not push the
    // columns out of view. A client width of 367 with a bar of 17 leaves 300, or 100 for each
    // value.
    const int valueWidth = (list_->ClientWidth() - scrollBar - kNumberWidth) / 3;
    list_->InsertColumn(Utf8(kLogNumberTitle), kNumberWidth,
                        std::make_shared<GridColumnTraitText>());
    for (size_t k = 0; k < kIntlogFields; ++k) {
        list_->InsertColumn({}, valueWidth, std::make_shared<GridColumnTraitText>());
    }
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void IntdlgLog::OnEnable(bool enabled) {
    if (!enabled) {
        StopListening();
        return;
    }
    window_handles::Post(page_, MSG_HEATER_LOG_SHOWN, 0, 0);
    Listen();
    // The log may have changed while the panel was not listening, so the rows are built anew and
    // the count is taken from them.
    ReloadLog();
    ShowCount(static_cast<size_t>(list_->ItemCount()));
    engine_.Register(Handle(), MSG_INTLOG);
}

bool IntdlgLog::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message == MSG_ENGINE_STATE && EngineStateOf(lParam) == EngineState::Idle) {
        // wParam is the state that has just ended and lParam the new one. The message still goes
        // on to the base class below.
        ReportStart(EngineStateOf(wParam));
    }
    if (message != MSG_INTLOG) {
        return SettingsWindow::OnMessage(message, wParam, lParam);
    }
    const auto count = static_cast<size_t>(wParam);
    ShowCount(count);
    const auto rows = static_cast<size_t>(list_->ItemCount());
    // Fewer records than rows means another log, so the grid is rebuilt. With 40 rows, a count of
    // 45 appends from record 41, a count of 0 empties the grid and a count of 40 changes nothing.
    if (count < rows) {
        ReloadLog();
    } else if (count > rows) {
        AppendLog();
    }
    return true;
}

void IntdlgLog::OnCommand(int id) {
    // The temperature row and StartButton give their ids at run time, so the command is matched by
    // comparisons and not by a switch.
    const SettingRow& temperature = HeaterTemperatureRow();
    if (id == kHeaterSwitch) {
        SwitchHeater();
    } else if (id == temperature.ids.read) {
        Read(temperature.readIndex);
    } else if (id == temperature.ids.write) {
        Write(RowWriteRequest(*this, temperature));
    } else if (id == kPidRead) {
        Read(kPidReadIndex);
    } else if (id == kPidWrite) {
        Write(PidRequest());
    } else if (id == kLogParametersRead) {
        Read(kLogParametersReadIndex);
    } else if (id == kLogParametersWrite) {
        Write(LogParametersRequest());
    } else if (id == StartButton()) {
        // Set only when the request started; ReportStart then judges the outcome once the engine
        // is idle again.
        startAwaited_ = Write(StartRequest(Snapshot()));
    } else if (id == kLogRead) {
        ReadLog();
    } else if (id == kLogSave) {
        SaveLog();
    } else if (id == kLogGraph) {
        window_handles::Post(page_, MSG_HEATER_LOG_GRAPH, 0, 0);
    }
}

// Writes are allowed as the settings panels' are; a logging run starts or is read only
// outside the calibration loop, and only when the log has something to record.
void IntdlgLog::EnableButtons(bool allowed) {
    const SensorData sensor = Snapshot();
    const std::array<int, 4> codes = LogParameterCodes(sensor);
    // Only the three quantity codes count, not the period: 0, 4, 0 with period 9 can be logged, 0,
    // 0, 0 with period 9 cannot.
    const bool logs =
        sensor.LP.valid != 0 && std::any_of(codes.begin(), codes.begin() + 3,
                                            [](int code) { return code >= 1 && code <= 6; });
    const EngineState state = engine_.engineState;
    const bool outsideLoop =
        RequestAccepted(EngineRequest::StartIntlog, state, engine_.IsLoopPointPending());
    const SettingRow& temperature = HeaterTemperatureRow();
    // The switch reverses the known state, so it needs an answered one.
    EnableControl(kHeaterSwitch, allowed && sensor.WH.valid != 0);
    for (const int id : {temperature.ids.read, temperature.ids.write, kPidRead, kPidWrite,
                         kLogParametersRead, kLogParametersWrite}) {
        EnableControl(id, allowed);
    }
    EnableControl(StartButton(), allowed && logs && outsideLoop && StartEnabled(sensor));
    // Reading the log does not depend on allowed, unlike the buttons above.
    EnableControl(kLogRead, outsideLoop && logs);
    // Saving waits until the engine has left the state in which it reads the log.
    EnableControl(kLogSave, state != EngineState::Intlog);
}

void IntdlgLog::ShowValues(const SensorData& sensor) {
    QString heater;
    // Any number but 0 is shown as on; without an answer the text is empty.
    if (sensor.WH.valid != 0) {
        heater = Utf8(ParseDoubleText(sensor.WH.texts[0]) != 0 ? StringId::kHeaterOn
                                                               : StringId::kHeaterOff);
    }
    SetControlText(kHeaterSwitch, heater);
    ShowRowValues(*this, HeaterTemperatureRow(), sensor);
    // Without an answer the PID values last shown stay.
    if (sensor.PI.valid != 0) {
        for (size_t k = 0; k < std::size(kPidValues); ++k) {
            SetControlText(kPidValues[k], Utf8(sensor.PI.texts[k]));
        }
    }
    // A setting not answered leaves the lists as the user set them.
    if (sensor.LP.valid != 0) {
        const std::array<int, 4> codes = LogParameterCodes(sensor);
        for (size_t k = 0; k < std::size(kLogParameterLists); ++k) {
            ControlAs<QComboBox>(kLogParameterLists[k])->setCurrentIndex(codes_.EntryOf(codes[k]));
        }
        // A code above 99 clears the choice, and LogParametersRequest then builds no request until
        // a period is chosen.
        ControlAs<QComboBox>(kLogPeriodList)->setCurrentIndex(PeriodEntry(codes[3]));
    }
    ShowTitles(sensor);
    // The switch and the log's buttons follow what was answered.
    RefreshButtons();
}

void IntdlgLog::Read(int index) {
    if (!engine_.ReadInternalSettings(index)) {
        RefreshButtons();
    }
}

// The list shows the engine's log only: a write that starts a new log empties it through
// MSG_INTLOG once the sensor has taken it. True when the request started.
bool IntdlgLog::Write(const std::optional<InternalWriteRequest>& request) {
    // The request builders return nothing when they lack a usable value, so the engine is not
    // called.
    if (!request) {
        return false;
    }
    if (!engine_.WriteInternalSettings(*request)) {
        RefreshButtons();
        return false;
    }
    return true;
}

void IntdlgLog::ReportStart(EngineState endedState) {
    // Other operations also end in the idle state. Only the end of a settings write that followed
    // a start is judged.
    if (!startAwaited_ || endedState != EngineState::WriteInternalSettings) {
        return;
    }
    // Cleared before the message box, so that a state message arriving while it is open cannot
    // report the same start twice.
    startAwaited_ = false;
    if (!StartTaken(Snapshot())) {
        ShowMessage(this, StringText(StringId::kLogStartRefused),
                    StringText(StringId::kCaptionError), PromptIcon::Error);
    }
}

// The heater goes off when it is on and on when it is off.
void IntdlgLog::SwitchHeater() {
    const SensorData sensor = Snapshot();
    // Tested again at the click, since the entry may have lost its validity after the button was
    // enabled.
    if (sensor.WH.valid == 0) {
        return;
    }
    const bool on = ParseDoubleText(sensor.WH.texts[0]) != 0;
    Write(OneTextRequest(kHeaterSwitchKind, std::string(on ? kHeaterOff : kHeaterOn)));
}

void IntdlgLog::ReadLog() {
    if (!engine_.StartIntlog()) {
        RefreshButtons();
    }
}

void IntdlgLog::SaveLog() {
    SensorIntlog log;
    // Copies from record 0 on, straight from the engine; an empty log opens no save dialog.
    engine_.CopyIntlog(0, log);
    if (!log.empty()) {
        // The callback refers to the local log, so SaveCsvAs must call it before it returns.
        // Records that arrive after the copy are not in the file.
        SaveCsvAs(this, kFileName, [&] { return HeaterLogCsv(log, Snapshot(), codes_); });
    }
}

std::optional<InternalWriteRequest> IntdlgLog::PidRequest() {
    const std::optional<std::vector<std::string>> numbers =
        SettingNumbers(*this, kPidEdits, kPidWriteKind);
    if (!numbers) {
        return std::nullopt;
    }
    InternalWriteRequest request;
    request.kind = kPidWriteKind;
    request.text1 = (*numbers)[0];
    request.text2 = (*numbers)[1];
    request.text3 = (*numbers)[2];
    return request;
}

std::optional<InternalWriteRequest> IntdlgLog::LogParametersRequest() const {
    const int period = ControlAs<QComboBox>(kLogPeriodList)->currentIndex();
    // A period must be chosen. A quantity list without a choice is accepted and sent as code 0.
    if (period < 0) {
        return std::nullopt;
    }
    InternalWriteRequest request;
    request.kind = kLogParametersKind;
    std::string* texts[] = {&request.text1, &request.text2, &request.text3};
    for (size_t k = 0; k < std::size(kLogParameterLists); ++k) {
        const int entry = ControlAs<QComboBox>(kLogParameterLists[k])->currentIndex();
        *texts[k] = std::to_string(codes_.CodeOf(entry));
    }
    // The inverse of PeriodEntry: 10 ms is sent as "9".
    request.text4 = std::to_string(kLogPeriodsMs[static_cast<size_t>(period)] - 1);
    return request;
}

// The names of the logged quantities title the value columns from the left.
void IntdlgLog::ShowTitles(const SensorData& sensor) {
    const std::vector<std::string_view> names =
        sensor.LP.valid != 0 ? LoggedNames(sensor, codes_) : std::vector<std::string_view>();
    for (size_t k = 0; k < kIntlogFields; ++k) {
        // Columns without a name get an empty title, which also clears one left from earlier
        // parameters.
        list_->SetColumnTitle(kFirstValueColumn + static_cast<int>(k),
                              k < names.size() ? Utf8(names[k]) : QString());
    }
}

void IntdlgLog::ShowCount(size_t count) {
    SetControlText(kLogCount, count == 0 ? QString() : QString::number(count));
}

void IntdlgLog::ReloadLog() {
    // With no rows left, AppendLog starts again from record 0.
    list_->DeleteAllItems();
    AppendLog();
}

// Record n is row n: the records from the row count on are added.
void IntdlgLog::AppendLog() {
    SensorIntlog log;
    // Taken before any row is added, because it is both the first record to copy and the base of
    // the numbering: with 40 rows the first new one is numbered 41.
    const auto first = static_cast<size_t>(list_->ItemCount());
    engine_.CopyIntlog(first, log);
    // Drawing is held back until all rows are in, so a long log does not repaint the grid row by
    // row.
    list_->SetRedraw(false);
    for (size_t n = 0; n < log.size(); ++n) {
        const int row = list_->InsertItem(list_->ItemCount());
        list_->SetItemText(row, kNumberColumn, QString::number(first + n + 1));
        for (size_t k = 0; k < kIntlogFields; ++k) {
            list_->SetItemText(row, kFirstValueColumn + static_cast<int>(k), Utf8(log[n].texts[k]));
        }
    }
    list_->SetRedraw(true);
}

IntdlgSemiLog::IntdlgSemiLog(QWidget* parent, Engine& engine, WindowHandle page)
    : IntdlgLog(kIntdlgSemiLogTemplate, kSemiCodes, parent, engine, page) {}

int IntdlgSemiLog::StartButton() const {
    return kSemiLogStart;
}

bool IntdlgSemiLog::StartEnabled(const SensorData& sensor) const {
    return sensor.TG.valid != 0;
}

// The set point written again unchanged starts a new run.
std::optional<InternalWriteRequest> IntdlgSemiLog::StartRequest(const SensorData& sensor) const {
    if (sensor.TG.valid == 0 || sensor.TG.texts[0].empty()) {
        return std::nullopt;
    }
    // The value is the one last read from the sensor, not what stands in the temperature edit.
    return OneTextRequest(HeaterTemperatureRow().writeKind, sensor.TG.texts[0]);
}

bool IntdlgSemiLog::StartTaken(const SensorData& sensor) const {
    // The start writes the set point, so a valid TG after it tells that the sensor answered.
    return sensor.TG.valid != 0;
}

IntdlgTCatpwrLog::IntdlgTCatpwrLog(QWidget* parent, Engine& engine, WindowHandle page)
    : IntdlgLog(kIntdlgTCatpwrLogTemplate, kPowerCodes, parent, engine, page) {}

void IntdlgTCatpwrLog::OnInitDialog() {
    // The base fills the common lists first; the two lists of this variant then start at their
    // first entry.
    IntdlgLog::OnInitDialog();
    for (const int id : {kLogStartCondition, kLogChannel}) {
        ControlAs<QComboBox>(id)->setCurrentIndex(0);
    }
}

int IntdlgTCatpwrLog::StartButton() const {
    return kPowerLogStart;
}

bool IntdlgTCatpwrLog::StartEnabled(const SensorData& /*sensor*/) const {
    // No sensor entry is needed for this start; the other conditions in EnableButtons still apply.
    return true;
}

// The run starts at the chosen condition on the chosen channel.
std::optional<InternalWriteRequest> IntdlgTCatpwrLog::StartRequest(
    const SensorData& /*sensor*/) const {
    InternalWriteRequest request;
    request.kind = kLogStartKind;
    // A list without a choice reports -1, which is sent as 0, the first entry.
    request.text1 =
        std::to_string(std::max(ControlAs<QComboBox>(kLogStartCondition)->currentIndex(), 0));
    request.text2 = std::to_string(std::max(ControlAs<QComboBox>(kLogChannel)->currentIndex(), 0));
    return request;
}

// The start fills no entry: only the engine knows whether the sensor took it.
bool IntdlgTCatpwrLog::StartTaken(const SensorData& /*sensor*/) const {
    auto engineData = engine_.Data();
    // This tells of the latest command, so it is meaningful only right after the start's write has
    // ended, which is when ReportStart asks.
    return engineData->commandAccepted;
}
