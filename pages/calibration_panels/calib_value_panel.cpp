#include "pages/calibration_panels/calib_value_panel.h"

#include <algorithm>
#include <utility>

#include "device/engine.h"
#include "history/change_rows.h"
#include "pages/page_contract.h"
#include "pages/page_states.h"
#include "platform/number_field.h"
#include "platform/prompts.h"
#include "platform/window_handles.h"
#include "resources/dialogs/calibration_panels_layout.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"
#include "text/number_text.h"

namespace {

// What each kind of send leaves in the sensor data when the sensor takes it: the entry stays
// empty when it refuses. Calibrations tell their refusal in words of their own.
struct TakenEntry {
    int32_t kind;
    EntryText text;
    bool calibration;
};

constexpr TakenEntry kTakenEntries[] = {
    {1, ValidText<&SensorData::V1>, false},
    {2, ValidText<&SensorData::V2>, false},
    {kFirstCalibrationPointKind, ValidText<&SensorData::C1>, true},
    {kSecondCalibrationPointKind, ValidText<&SensorData::C2>, true},
    {31, ValidText<&SensorData::S1>, false},
    {32, ValidText<&SensorData::S2>, false},
    {33, ValidText<&SensorData::R0>, true},
    {35, ValidText<&SensorData::R0>, true},
};

const TakenEntry* TakenEntryOf(int32_t kind) {
    const auto* found = std::ranges::find(kTakenEntries, kind, &TakenEntry::kind);
    return found != std::end(kTakenEntries) ? found : nullptr;
}

}  // namespace

CalibValuePanel::CalibValuePanel(const CalibValuePanelData& panel, QWidget* parent, Engine& engine,
                                 WindowHandle page, CalibrationPointHooks& hooks)
    : DialogWindow(*panel.layout, parent, Kind::Child),
      data_(panel),
      engine_(engine),
      page_(page),
      hooks_(hooks) {}

CalibValuePanel::~CalibValuePanel() {
    engine_.Unregister(Handle());
}

bool CalibValuePanel::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case MSG_ENGINE_STATE:
        case MSG_LINK_STATE:
            RefreshButtons();
            FollowAwaited(message, wParam, lParam);
            return true;
        case MSG_SENSOR_DATA:
            RefreshValues();
            return true;
        default:
            return false;
    }
}

void CalibValuePanel::OnCommand(int id) {
    for (const ReadButton& button : data_.reads) {
        if (button.control == id) {
            Read(button);
            return;
        }
    }
    for (const SendButton& button : data_.sends) {
        if (button.control == id) {
            Send(button);
            return;
        }
    }
}

void CalibValuePanel::OnEnable(bool enabled) {
    if (enabled == active_) {
        return;
    }
    active_ = enabled;
    if (!enabled) {
        engine_.Unregister(Handle());
        // A point the loop lost as the page stopped it is still told; a request of its own
        // stopped with the page has no answer to tell.
        if (awaited_ != nullptr && awaitedInLoop_ && !engine_.IsLoopPointPending()) {
            ConcludeAwaited();
        }
        awaited_ = nullptr;
        return;
    }
    RefreshButtons();
    RefreshValues();
    for (const uint32_t message : {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_SENSOR_DATA}) {
        engine_.Register(Handle(), message);
    }
}

void CalibValuePanel::RefreshButtons() {
    const bool allowed = InternalSettingsAllowed(engine_);
    for (const ReadButton& button : data_.reads) {
        EnableControl(button.control, allowed);
    }
    for (const SendButton& button : data_.sends) {
        EnableControl(button.control, allowed);
    }
}

void CalibValuePanel::RefreshValues() {
    const SensorData sensor = page_contract::Copied(engine_, &EngineData::sensorData);
    for (const ShownValue& value : data_.values) {
        SetControlText(value.control, ShownText(sensor, value.text));
    }
}

void CalibValuePanel::Read(const ReadButton& button) {
    if (!engine_.ReadInternalSettings(button.index)) {
        NotStarted();
    }
}

// What the button's value may be: a calibration point lies within the sensor's measuring
// range when the sensor told it.
Quantity CalibValuePanel::SentQuantity(const SendButton& button) {
    const SensorData sensor = page_contract::Copied(engine_, &EngineData::sensorData);
    if (CalibrationPointOf(button.kind) && sensor.CL.valid != 0 && sensor.CH.valid != 0) {
        return CalibrationQuantity(ParseFloatText(sensor.CL.texts[0]),
                                   ParseFloatText(sensor.CH.texts[0]));
    }
    return *SettingQuantity(button.kind, 0);
}

// Blanks around the number are no part of it; nothing left, no number or one outside its
// quantity, nothing sent.
void CalibValuePanel::Send(const SendButton& button) {
    const int edits[] = {button.edit};
    const Quantity quantity = SentQuantity(button);
    const Quantity* quantities[] = {&quantity};
    const std::optional<std::vector<std::string>> number = TypedNumbers(*this, edits, quantities);
    if (!number) {
        return;
    }
    if (button.heaterOff && HeaterOn()) {
        ShowMessage(this, StringText(StringId::kSwitchHeaterOff),
                    StringText(StringId::kCaptionWarning), PromptIcon::Warning);
        return;
    }
    if (CalibrationPointOf(button.kind) && !hooks_.BeforePoint(button.kind, number->front())) {
        return;
    }
    InternalWriteRequest request;
    request.kind = button.kind;
    request.text1 = number->front();
    if (!engine_.WriteInternalSettings(request)) {
        NotStarted();
        return;
    }
    awaited_ = TakenEntryOf(button.kind) != nullptr ? &button : nullptr;
    sentValue_ = request.text1;
    awaitedInLoop_ = engine_.engineState == EngineState::CalibrationLoop;
}

// As the sensor last answered: a switch value that reads as a non-zero number.
bool CalibValuePanel::HeaterOn() {
    const PlainEntry heater = engine_.Data()->sensorData.WH;
    return heater.valid != 0 && ParseIntText(heater.texts[0]) != 0;
}

void CalibValuePanel::NotStarted() {
    RefreshButtons();
    window_handles::Post(page_, MSG_LOOP_RESTART, 0, 0);
}

// A request of its own ends with the engine's end of the write; a loop point once the loop no
// longer holds it, sent or lost.
void CalibValuePanel::FollowAwaited(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (awaited_ == nullptr) {
        return;
    }
    const bool ended = awaitedInLoop_
                           ? !engine_.IsLoopPointPending()
                           : message == MSG_ENGINE_STATE &&
                                 EngineStateOf(wParam) == EngineState::WriteInternalSettings &&
                                 EngineStateOf(lParam) == EngineState::Idle;
    if (ended) {
        ConcludeAwaited();
    }
}

void CalibValuePanel::ConcludeAwaited() {
    const int32_t kind = std::exchange(awaited_, nullptr)->kind;
    const TakenEntry& taken = *TakenEntryOf(kind);
    const SensorData sensor = page_contract::Copied(engine_, &EngineData::sensorData);
    if (awaitedInLoop_ && engine_.TakeLostLoopPoint().kind != 0) {
        RecordCalibration(kind, sensor, false);
        ShowMessage(this, StringText(StringId::kLoopPointLost),
                    StringText(StringId::kCaptionWarning), PromptIcon::Warning);
        return;
    }
    RecordCalibration(kind, sensor, taken.text(sensor) != nullptr);
    if (taken.text(sensor) == nullptr) {
        const StringId text =
            taken.calibration ? StringId::kCalibrationRefused : StringId::kWriteRefused;
        ShowMessage(this, StringText(text), StringText(StringId::kCaptionError), PromptIcon::Error);
    }
}

// A calibration point sent goes to the page with its result, to be kept in the history.
void CalibValuePanel::RecordCalibration(int32_t kind, const SensorData& sensor, bool accepted) {
    if (const auto point = CalibrationPointOf(kind)) {
        const int32_t channel = engine_.Data()->channelIndex;
        hooks_.AfterPoint(CalibrationOf(channel, sensor, *point, sentValue_, accepted));
    }
}
