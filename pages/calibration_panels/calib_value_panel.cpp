#include "pages/calibration_panels/calib_value_panel.h"

#include "device/engine.h"
#include "pages/page_states.h"
#include "pages/parameters/parameter_page.h"
#include "platform/number_field.h"
#include "platform/prompts.h"
#include "platform/window_handles.h"
#include "resources/dialogs/calibration_panels_layout.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"
#include "text/number_text.h"

CalibValuePanel::CalibValuePanel(const CalibValuePanelData& panel, QWidget* parent, Engine& engine,
                                 WindowHandle page)
    : DialogWindow(*panel.layout, parent, Kind::Child),
      data_(panel),
      engine_(engine),
      page_(page) {}

CalibValuePanel::~CalibValuePanel() {
    engine_.Unregister(Handle());
}

bool CalibValuePanel::OnMessage(uint32_t message, intptr_t /*wParam*/, intptr_t /*lParam*/) {
    switch (message) {
        case MSG_ENGINE_STATE:
        case MSG_LINK_STATE:
            RefreshButtons();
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
    const SensorData sensor = parameter_page::Copied(engine_, engine_.sensorData);
    for (const ShownValue& value : data_.values) {
        SetControlText(value.control, ShownText(sensor, value.text));
    }
}

void CalibValuePanel::Read(const ReadButton& button) {
    if (!engine_.ReadInternalSettings(button.index)) {
        NotStarted();
    }
}

// Blanks around the number are no part of it; nothing left, or no number, nothing sent.
void CalibValuePanel::Send(const SendButton& button) {
    const int edits[] = {button.edit};
    const std::optional<std::vector<std::string>> number = TypedNumbers(*this, edits);
    if (!number) {
        return;
    }
    if (button.heaterOff && HeaterOn()) {
        ShowMessage(this, StringText(StringId::kSwitchHeaterOff),
                    StringText(StringId::kCaptionWarning), PromptIcon::Warning);
        return;
    }
    InternalWriteRequest request;
    request.kind = button.kind;
    request.text1 = number->front();
    if (!engine_.WriteInternalSettings(request)) {
        NotStarted();
    }
}

// As the sensor last answered: a switch value that reads as a non-zero number.
bool CalibValuePanel::HeaterOn() {
    const PlainEntry heater = parameter_page::Copied(engine_, engine_.sensorData.WH);
    return heater.valid != 0 && ParseIntText(heater.texts[0]) != 0;
}

void CalibValuePanel::NotStarted() {
    RefreshButtons();
    window_handles::Post(page_, MSG_LOOP_RESTART, 0, 0);
}
