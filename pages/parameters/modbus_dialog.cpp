#include "pages/parameters/modbus_dialog.h"

#include <QAbstractButton>
#include <algorithm>
#include <ctime>
#include <fstream>

#include "config/settings.h"
#include "device/engine.h"
#include "device/messages.h"
#include "pages/parameters/grid_messages.h"
#include "pages/parameters/modbus_list_ctrl.h"
#include "pages/parameters/modbus_rd_list_ctrl.h"
#include "platform/hot_key_filter.h"
#include "platform/prompts.h"
#include "resources/dialogs/modbus_dialog.h"
#include "resources/string_table.h"

namespace {

using namespace modbus_dialog;

constexpr int kSensorWriteState = 4;
constexpr int kDeviceWriteState = 10;
// The engine states in which a new request may start.
constexpr int kStartStates[] = {1, 3, 5, 6, 7, 11, 14, 16, 19};
constexpr uint32_t kPageMessages[] = {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_DEVICE_DATA,
                                      MSG_WRITE_STATUS};

constexpr const char* kProfileName = "profile.ini";
constexpr const char* kProfileExtension = "ini";
constexpr const char* kProfileFilter = "*.ini (*.ini)";
constexpr const char* kProfileUnreadable = "Файл профиля не прочитан. Текущий профиль не изменён.";
constexpr const char* kNotWritable =
    "Дата поверки или дата последнего ТО не является датой, или серийный номер длиннее восьми "
    "цифр. Запись не выполнена.";

bool InStartSet(int state) {
    return std::ranges::find(kStartStates, state) != std::end(kStartStates);
}

uint32_t WorkstationSeconds() {
    return static_cast<uint32_t>(std::time(nullptr));
}

// A copy of a data block of the engine, taken under its data lock.
template <class Block>
Block Copied(Engine& engine, const Block& block) {
    TCsLock lock(engine.dataLock);
    return block;
}

void ShowText(QWidget* parent, std::string_view text, StringId caption, PromptIcon icon) {
    ShowMessage(parent, text, StringText(caption), icon);
}

FileRequest ProfileFileRequest(bool save) {
    FileRequest request;
    request.save = save;
    request.defaultName = kProfileName;
    request.extension = kProfileExtension;
    request.filter = kProfileFilter;
    request.overwritePrompt = save;
    return request;
}

}  // namespace

ModbusDialog::ModbusDialog(QWidget* parent, Settings& settings, Engine& engine)
    : TabPage(kModbusDialogTemplate, parent, DeferBuild{}), settings_(settings), engine_(engine) {
    BuildControls();
}

QWidget* ModbusDialog::CreateCustomControl(const ControlTemplate& control) {
    if (control.id == kWriteGrid) {
        grid_ = new ModbusListCtrl(this, Handle());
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
    grid_->serial = settings_.deviceSerial;
    ControlAs<QAbstractButton>(kSerialIncrement)->setChecked(settings_.deviceSerialIncrement);
    ControlAs<QAbstractButton>(kClearJournals)->setChecked(settings_.clearJournals);
    ControlAs<QAbstractButton>(kSetClock)->setChecked(settings_.setCurrentTime);
    settings_.LoadProfile();
    CopyProfileToGrid();
    UpdateControls();
}

void ModbusDialog::CopyProfileToGrid() {
    grid_->profile = settings_.profile;
    grid_->FillWriteColumn();
    grid_->viewport()->update();
}

int ModbusDialog::EngineState() const {
    return engine_.engineState;
}

bool ModbusDialog::ReadAllowed() const {
    return InStartSet(EngineState());
}

bool ModbusDialog::WriteAllowed() const {
    return InStartSet(EngineState()) &&
           (grid_->ParametersWritable() || IsChecked(kClearJournals) || IsChecked(kSetClock));
}

void ModbusDialog::UpdateControls() {
    const int state = EngineState();
    const bool options = state != kSensorWriteState && state != kDeviceWriteState;
    for (const int id : {kSerialIncrement, kClearJournals, kSetClock, kLoadProfile, kSaveProfile}) {
        EnableControl(id, options);
    }
    EnableControl(kRead, ReadAllowed());
    EnableControl(kWrite, WriteAllowed());
    setFocus();
}

void ModbusDialog::ClearReadValues() {
    grid_->ClearReadColumn();
    info_->Clear();
    info_->RefreshClock(WorkstationSeconds());
}

void ModbusDialog::ReadParameters() {
    if (!ReadAllowed()) {
        return;
    }
    grid_->ResetStatusImages();
    ClearReadValues();
    engine_.ReadDevice();
}

void ModbusDialog::WriteParameters() {
    if (!WriteAllowed()) {
        return;
    }
    std::optional<DeviceWriteSet> set = grid_->BuildWriteSet();
    if (!set) {
        ShowText(this, kNotWritable, StringId::kCaptionError, PromptIcon::Error);
        return;
    }
    set->clearJournals = IsChecked(kClearJournals);
    set->setClock = IsChecked(kSetClock);
    grid_->ResetStatusImages();
    ClearReadValues();
    engine_.WriteDevice(*set);
}

bool ModbusDialog::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case MSG_ENGINE_STATE:
            OnEngineState(static_cast<int>(wParam), static_cast<int>(lParam));
            return true;
        case MSG_LINK_STATE:
            OnLinkState();
            return true;
        case MSG_DEVICE_DATA:
            OnDeviceData();
            return true;
        case MSG_WRITE_STATUS:
            OnWriteStatus();
            return true;
        case MSG_GRID_CHANGED:
            OnGridChanged(wParam == 1);
            return true;
        default:
            return false;
    }
}

void ModbusDialog::OnCommand(int id) {
    switch (id) {
        case kRead:
            ReadParameters();
            break;
        case kWrite:
            WriteParameters();
            break;
        case kLoadProfile:
            LoadProfileFile();
            break;
        case kSaveProfile:
            SaveProfileFile();
            break;
        case kSerialIncrement:
        case kClearJournals:
        case kSetClock:
            OnOptions();
            break;
        default:  // Enter and ESC do nothing on the page
            break;
    }
}

void ModbusDialog::OnKey(int key) {
    if (key == VK_F1) {
        WriteParameters();
    } else if (key == VK_F2) {
        ReadParameters();
    }
}

void ModbusDialog::OnTimer(int id) {
    if (id == kClockTimer) {
        info_->RefreshClock(WorkstationSeconds());
    }
}

void ModbusDialog::Activate() {
    UpdateControls();
    grid_->ResetStatusImages();
    ClearReadValues();
    for (const uint32_t message : kPageMessages) {
        engine_.Register(Handle(), message);
    }
    SetTimer(kClockTimer, kClockPeriodMs);
    ReadParameters();
}

void ModbusDialog::Deactivate() {
    KillTimer(kClockTimer);
    engine_.Unregister(Handle());
    engine_.StopCurrent();
}

void ModbusDialog::OnEngineState(int oldState, int newState) {
    if (oldState == kDeviceWriteState && newState != kDeviceWriteState) {
        OnWriteFinished();
    }
    UpdateControls();
}

void ModbusDialog::OnWriteFinished() {
    bool someWritten = false;
    if (engine_.GetWriteOutcome(someWritten)) {
        ShowText(this, StringText(StringId::kWriteSucceeded), StringId::kCaptionWrite,
                 PromptIcon::Information);
        setFocus();
        const WriteStatusTable status = Copied(engine_, engine_.writeStatus);
        if (IsChecked(kSerialIncrement) && status[kSerialNumberItem] == WriteStatus::Written) {
            settings_.deviceSerial = grid_->serial + 1;
            settings_.SaveDeviceCommon();
            grid_->serial = settings_.deviceSerial;
            grid_->ShowSerial();
        }
    } else {
        ShowText(this, StringText(someWritten ? StringId::kWritePartial : StringId::kWriteFailed),
                 StringId::kCaptionWrite, PromptIcon::Error);
        setFocus();
    }
    grid_->ResetStatusImages();
    ClearReadValues();
    engine_.ReadDevice();
}

void ModbusDialog::OnLinkState() {
    if (engine_.linkState == LinkError) {
        ClearReadValues();
    }
}

void ModbusDialog::OnDeviceData() {
    const DeviceData read = Copied(engine_, engine_.deviceData);
    grid_->FillReadColumn(read);
    info_->Fill(read);
    info_->RefreshClock(WorkstationSeconds());
    UpdateControls();
}

void ModbusDialog::OnWriteStatus() {
    grid_->ShowWriteStatus(Copied(engine_, engine_.writeStatus));
}

void ModbusDialog::OnGridChanged(bool serialChanged) {
    if (serialChanged) {
        settings_.deviceSerial = grid_->serial;
        settings_.SaveDeviceCommon();
    } else {
        settings_.profile = grid_->profile;
        settings_.SaveProfile();
    }
    grid_->ResetStatusImages();
    UpdateControls();
}

void ModbusDialog::OnOptions() {
    settings_.deviceSerialIncrement = IsChecked(kSerialIncrement);
    settings_.clearJournals = IsChecked(kClearJournals);
    settings_.setCurrentTime = IsChecked(kSetClock);
    UpdateControls();
    settings_.SaveDeviceCommon();
}

void ModbusDialog::LoadProfileFile() {
    const auto path = CurrentPrompts().File(this, ProfileFileRequest(false));
    if (!path) {
        return;
    }
    if (!std::ifstream(*path)) {
        ShowText(this, kProfileUnreadable, StringId::kCaptionError, PromptIcon::Error);
        return;
    }
    settings_.profile = LoadProfile(std::filesystem::path(*path));
    settings_.SaveProfile();
    CopyProfileToGrid();
    UpdateControls();
}

void ModbusDialog::SaveProfileFile() {
    const auto path = CurrentPrompts().File(this, ProfileFileRequest(true));
    if (path && !SaveProfile(std::filesystem::path(*path), settings_.profile)) {
        ShowText(this, StringText(StringId::kFileSaveFailed), StringId::kCaptionError,
                 PromptIcon::Error);
    }
}
