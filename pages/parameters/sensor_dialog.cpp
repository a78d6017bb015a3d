/*
 * Runs the page for one sensor channel: it ties the channel box, the write grid and the
 * information grid to the engine's read and write requests. Choosing a channel shows that
 * channel's part of the profile and starts a read, or defers it while another request runs.
 * Arriving data is copied from the engine and handed to the grids, after which the controls are
 * updated, since what was read decides what may be written. A write passes the unit and
 * manufacturer checks, the building of the write sets and a confirmation before it reaches the
 * engine.
 */
#include "pages/parameters/sensor_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>
#include <iterator>

#include "config/settings.h"
#include "device/engine.h"
#include "history/change_rows.h"
#include "pages/parameters/parameter_page.h"
#include "pages/parameters/sensor_list_ctrl.h"
#include "pages/parameters/sensor_rd_list_ctrl.h"
#include "pages/parameters/sensor_rows.h"
#include "resources/dialogs/sensor_layout.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"

namespace {

using namespace sensor_dialog;
using namespace page_contract;
using namespace parameter_page;

constexpr uint32_t kPageMessages[] = {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_SENSOR_DATA,
                                      MSG_DEVICE_DATA, MSG_WRITE_STATUS};

}  // namespace

SensorDialog::SensorDialog(QWidget* parent, Settings& settings, Engine& engine)
    : ParameterDialog(kSensorDialogTemplate, parent, settings, engine,
                      {EngineRequest::ReadSensor, EngineRequest::WriteSensor},
                      sensor_rows::kSerialItem) {
    // Called here and not from the base constructor: there CreateCustomControl would not yet reach
    // this class's override, and the initialisers of grid_ and info_ would afterwards set both
    // pointers back to null.
    BuildControls();
}

QWidget* SensorDialog::CreateCustomControl(const ControlTemplate& control) {
    if (control.id == kWriteGrid) {
        grid_ = new SensorListCtrl(this, Handle(), settings_.profile);
        return grid_;
    }
    if (control.id == kInfoGrid) {
        info_ = new SensorRdListCtrl(this);
        return info_;
    }
    return nullptr;
}

void SensorDialog::OnInitDialog() {
    grid_->Build();
    info_->Build();
    settings_.LoadSensorSerial();
    grid_->serial = settings_.sensorSerial;
    ControlAs<QAbstractButton>(kSerialIncrement)->setChecked(settings_.sensorSerialIncrement);
    settings_.LoadProfile();
    {
        const QSignalBlocker quiet(Control(kChannel));  // the first channel is no change
        ControlAs<QComboBox>(kChannel)->setCurrentIndex(0);
    }
    // The channel must be taken before the profile is shown, because the grid picks the sensor
    // part of the record by its channel.
    TakeChannel();
    ShowProfile();
    UpdateControls();
}

void SensorDialog::TakeChannel() {
    // A combo box without a selection reports -1; that becomes channel 0, since the grid uses the
    // channel as an array index.
    grid_->channel = std::max(ControlAs<QComboBox>(kChannel)->currentIndex(), 0);
}

ParameterListCtrl& SensorDialog::Grid() const {
    return *grid_;
}

std::span<const uint32_t> SensorDialog::PageMessages() const {
    return kPageMessages;
}

bool SensorDialog::WriteAllowed() const {
    return WriteAccepted() && grid_->Writable();
}

void SensorDialog::UpdateOwnControls(bool optionsAllowed) {
    EnableControl(kChannel, optionsAllowed);
    // The increment matters only when a serial number can go out, so the box also needs a sensor
    // that was read and a checked sensor group.
    EnableControl(kSerialIncrement,
                  optionsAllowed && grid_->sensorDataRead && grid_->profile.wrSensor);
}

void SensorDialog::ClearReadValues() {
    grid_->ClearReadColumn();
    info_->Clear();
}

void SensorDialog::StartRead() {
    readPending_ = false;
    engine_.ReadSensor(grid_->channel);
}

void SensorDialog::StartWrite() {
    const auto unitProblem = grid_->UnitProblem();
    // The unit problem takes precedence; the manufacturer is checked only when the units raise
    // none, so one message appears at a time.
    const auto problem = unitProblem
                             ? unitProblem
                             : sensor_rows::ManufacturerProblem(grid_->profile, grid_->channel);
    if (problem) {
        ShowText(this, StringText(*problem), StringId::kCaptionError, PromptIcon::Error);
        return;
    }
    const auto sets = grid_->BuildWriteSets();
    if (!sets) {
        ShowText(this, StringText(StringId::kSensorValuesNotWritable), StringId::kCaptionError,
                 PromptIcon::Error);
        return;
    }
    // The noted function owns copies of the channel, the data read and the values to write. When
    // it is called with the status table, it still compares against the state before the write,
    // whatever the engine has read since.
    NoteWrite(
        "sensor page", [channel = grid_->channel, sensor = Copied(engine_, &EngineData::sensorData),
                        device = Copied(engine_, &EngineData::deviceData),
                        written = *sets](const WriteStatusTable& status) {
            return ChannelChanges(channel, sensor, device, written.sensor, written.device, status);
        });
    if (ConfirmNotedWrite()) {
        PrepareWrite();
        engine_.WriteSensor(grid_->channel, sets->sensor, sets->device);
    }
}

bool SensorDialog::ValuesAreDefaults() const {
    const ProfileRecord defaults;
    // Only the two group checks and the selected channel's part are compared; edits on other
    // channels, the serial number and the dates do not count.
    return settings_.profile.wrSensor == defaults.wrSensor &&
           settings_.profile.wrModbus == defaults.wrModbus &&
           settings_.profile.sensors.at(static_cast<size_t>(grid_->channel)) == SensorProfile{};
}

void SensorDialog::StoreSerial(int serial) {
    settings_.sensorSerial = serial;
    settings_.SaveSensorSerial();
}

void SensorDialog::OnOption(int id) {
    if (id == kSerialIncrement) {
        settings_.sensorSerialIncrement = IsChecked(kSerialIncrement);
        settings_.SaveSensorSerial();
    }
}

void SensorDialog::OnChange(int id) {
    if (id == kChannel) {
        TakeChannel();
        ShowProfile();
        // Decided once, before the request is prepared. If a request is running, the flag makes
        // OnSensorData and OnDeviceData drop what still arrives for the previous channel, until
        // OnEngineStateChanged finds reading allowed again. StartRead clears the flag.
        readPending_ = !ReadAllowed();
        PrepareRequest();
        if (!readPending_) {
            StartRead();
        }
        UpdateControls();
    }
}

void SensorDialog::OnEngineStateChanged() {
    if (readPending_ && ReadAllowed()) {
        ReadParameters();
    }
}

// Leaving the page hands the sensors back to the instrument's own polling.
void SensorDialog::Deactivate() {
    ParameterDialog::Deactivate();
    engine_.ReadSensorList();
}

void SensorDialog::OnSensorData() {
    if (readPending_) {
        return;
    }
    const SensorData read = Copied(engine_, &EngineData::sensorData);
    grid_->FillSensorColumn(read);
    info_->Fill(read);
    UpdateControls();
}

void SensorDialog::OnDeviceData() {
    if (readPending_) {
        return;
    }
    grid_->FillChannelColumn(Copied(engine_, &EngineData::deviceData));
    UpdateControls();
}

void SensorDialog::OnWriteStatus() {
    grid_->ShowWriteStatus(Copied(engine_, &EngineData::writeStatus));
}

void SensorDialog::OnProfileLoaded() {
    TakeChannel();
    ShowProfile();
}
