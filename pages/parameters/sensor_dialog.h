#pragma once

#include "pages/parameters/parameter_dialog.h"

class SensorListCtrl;
class SensorRdListCtrl;

// The sensor parameters page: reads the passport of the sensor on the selected channel and
// the channel's settings in the instrument, edits the values to write in the write grid
// (the channel's sensor part of the profile record, stored at every edit), writes the
// checked groups and loads or saves the whole profile as a file. Active only while enabled.
class SensorDialog : public ParameterDialog {
public:
    SensorDialog(QWidget* parent, Settings& settings, Engine& engine);

    SensorListCtrl& WriteGrid() const { return *grid_; }
    SensorRdListCtrl& InfoGrid() const { return *info_; }

protected:
    void OnInitDialog() override;
    void OnChange(int id) override;
    void Deactivate() override;
    QWidget* CreateCustomControl(const ControlTemplate& control) override;

    ParameterListCtrl& Grid() const override;
    std::span<const uint32_t> PageMessages() const override;
    bool WriteAllowed() const override;
    void UpdateOwnControls(bool optionsAllowed) override;
    void ClearReadValues() override;
    void StartRead() override;
    void StartWrite() override;
    void StoreSerial(int serial) override;
    bool ValuesAreDefaults() const override;
    void OnOption(int id) override;
    void OnSensorData() override;
    void OnDeviceData() override;
    void OnWriteStatus() override;
    void OnProfileLoaded() override;
    void OnEngineStateChanged() override;

private:
    void TakeChannel();

    // A channel was chosen while a request ran: its read starts when that request ends,
    // and until then what arrives belongs to the channel before.
    bool readPending_ = false;

    SensorListCtrl* grid_ = nullptr;
    SensorRdListCtrl* info_ = nullptr;
};
