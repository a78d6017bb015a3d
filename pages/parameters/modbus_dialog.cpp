/*
 * Runs the device parameters page on the read and write flow of ParameterDialog, which calls the
 * overrides defined here. Activation starts a read, and when the engine reports data, OnDeviceData
 * copies it into both grids. A write goes the other way: the write grid builds a set, the page
 * adds its options, and the change is noted and confirmed before the read side is cleared and the
 * engine started. Profile, serial number and options live in the settings, which are loaded before
 * the grid shows them.
 */
#include "pages/parameters/modbus_dialog.h"

#include <QAbstractButton>

#include "commissioning/device_write_rules.h"
#include "config/settings.h"
#include "device/engine.h"
#include "device/instrument_clock.h"
#include "history/change_rows.h"
#include "pages/parameters/modbus_list_ctrl.h"
#include "pages/parameters/modbus_rd_list_ctrl.h"
#include "pages/parameters/parameter_page.h"
#include "resources/dialogs/modbus_layout.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"

namespace {

using namespace modbus_dialog;
using namespace page_contract;
using namespace parameter_page;

// MSG_SENSOR_DATA is left out although the base class can dispatch it, as this page does not
// override OnSensorData.
constexpr uint32_t kPageMessages[] = {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_DEVICE_DATA,
                                      MSG_WRITE_STATUS};

}  // namespace

ModbusDialog::ModbusDialog(QWidget* parent, Settings& settings, Engine& engine)
    : ParameterDialog(kModbusDialogTemplate, parent, settings, engine,
                      {EngineRequest::ReadDevice, EngineRequest::WriteDevice}, kSerialNumberItem) {
    // Building waits until here because a virtual call made while the base constructor runs would
    // not reach this class's CreateCustomControl.
    BuildControls();
}

QWidget* ModbusDialog::CreateCustomControl(const ControlTemplate& control) {
    if (control.id == kWriteGrid) {
        grid_ = new ModbusListCtrl(this, Handle(), settings_.profile);
        return grid_;
    }
    if (control.id == kInfoGrid) {
        info_ = new ModbusRdListCtrl(this);
        return info_;
    }
    return nullptr;
}

void ModbusDialog::OnInitDialog() {
    grid_->Build();
    info_->Build();
    settings_.LoadDeviceCommon();
    // ShowProfile draws the serial from this field of the grid, so it must be set first.
    grid_->serial = settings_.deviceSerial;
    ControlAs<QAbstractButton>(kSerialIncrement)->setChecked(settings_.deviceSerialIncrement);
    ControlAs<QAbstractButton>(kClearJournals)->setChecked(settings_.clearJournals);
    ControlAs<QAbstractButton>(kSetClock)->setChecked(settings_.setCurrentTime);
    settings_.LoadProfile();
    ShowProfile();
    UpdateControls();
}

ParameterListCtrl& ModbusDialog::Grid() const {
    return *grid_;
}

std::span<const uint32_t> ModbusDialog::PageMessages() const {
    return kPageMessages;
}

// Either option alone permits a write with nothing read; parameters need a valid device block and
// a checked group as well.
bool ModbusDialog::WriteAllowed() const {
    return WriteAccepted() &&
           (grid_->ParametersWritable() || IsChecked(kClearJournals) || IsChecked(kSetClock));
}

void ModbusDialog::UpdateOwnControls(bool optionsAllowed) {
    for (const int id : {kSerialIncrement, kClearJournals, kSetClock}) {
        EnableControl(id, optionsAllowed);
    }
}

void ModbusDialog::ClearReadValues() {
    grid_->ClearReadColumn();
    info_->Clear();
    // Clear has just dropped the clock's valid flag, so this writes an empty text.
    info_->RefreshClock(WorkstationSeconds());
}

void ModbusDialog::StartRead() {
    engine_.ReadDevice();
}

void ModbusDialog::StartWrite() {
    // Must come before PrepareWrite, which clears the read state the set is built from.
    std::optional<DeviceWriteSet> set = grid_->BuildWriteSet();
    if (!set) {
        ShowText(this, StringText(StringId::kDeviceValuesNotWritable), StringId::kCaptionError,
                 PromptIcon::Error);
        return;
    }
    set->clearJournals = IsChecked(kClearJournals);
    set->setClock = IsChecked(kSetClock);
    // The lambda owns its copies because it runs for the preview now and again for the history
    // when the write ends, when the engine's data may have changed.
    NoteWrite("device page", [before = Copied(engine_, &EngineData::deviceData),
                              written = *set](const WriteStatusTable& status) {
        return DeviceChanges(before, written, status);
    });
    // Clearing waits for the answer, so a declined write leaves the values read on the page.
    if (ConfirmNotedWrite()) {
        PrepareWrite();
        engine_.WriteDevice(*set);
    }
}

// Compares the group flags and the device part with a default-constructed record; the serial
// number and the two dates play no part.
bool ModbusDialog::ValuesAreDefaults() const {
    const ProfileRecord defaults;
    bool groups = true;
    for (int group = 0; group < commissioning::kDeviceGroupCount; ++group) {
        groups = groups && commissioning::DeviceGroupFlag(settings_.profile, group) ==
                               commissioning::DeviceGroupFlag(defaults, group);
    }
    return groups && settings_.profile.device == defaults.device;
}

void ModbusDialog::StoreSerial(int serial) {
    settings_.deviceSerial = serial;
    settings_.SaveDeviceCommon();
}

void ModbusDialog::OnOption(int id) {
    // The base class passes on any command id it does not handle itself, so ids other than the
    // three options must not cause a save.
    if (id != kSerialIncrement && id != kClearJournals && id != kSetClock) {
        return;
    }
    settings_.deviceSerialIncrement = IsChecked(kSerialIncrement);
    settings_.clearJournals = IsChecked(kClearJournals);
    settings_.setCurrentTime = IsChecked(kSetClock);
    // Ticking the journal or clock option can by itself make the write button available.
    UpdateControls();
    settings_.SaveDeviceCommon();
}

void ModbusDialog::OnTimer(int id) {
    if (id == kClockTimer) {
        info_->RefreshClock(WorkstationSeconds());
    }
}

void ModbusDialog::Activate() {
    SetTimer(kClockTimer, kClockPeriodMs);
    ParameterDialog::Activate();
}

void ModbusDialog::Deactivate() {
    KillTimer(kClockTimer);
    ParameterDialog::Deactivate();
}

void ModbusDialog::OnDeviceData() {
    const DeviceData read = Copied(engine_, &EngineData::deviceData);
    grid_->FillReadColumn(read);
    info_->Fill(read);
    info_->RefreshClock(WorkstationSeconds());
    // A valid device block can make the parameters writable, so the write button is judged again.
    UpdateControls();
}

void ModbusDialog::OnWriteStatus() {
    grid_->ShowWriteStatus(Copied(engine_, &EngineData::writeStatus));
}
