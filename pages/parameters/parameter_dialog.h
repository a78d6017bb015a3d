#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/tab_page.h"
#include "device/device_data.h"
#include "device/engine_requests.h"
#include "history/history_records.h"

class Engine;
class ParameterListCtrl;
class Settings;

// The requests a parameters page starts with its read and write buttons.
struct PageRequests {
    EngineRequest read;
    EngineRequest write;
};

// What the device and sensor parameters pages share: the read and write commands and their
// keys, the messages they take, the end of a write with its outcome and serial increment,
// the per-user storing of every edit, the profile files, and the page contract.
class ParameterDialog : public TabPage {
public:
    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id) override;
    void OnKey(int key) override;
    void ReadCommand() override { ReadParameters(); }
    void WriteCommand() override { WriteParameters(); }

    void ReadParameters();
    void WriteParameters();

protected:
    // serialItem: the write status item of the page's serial number.
    ParameterDialog(const DialogTemplate& layout, QWidget* parent, Settings& settings,
                    Engine& engine, PageRequests requests, size_t serialItem);

    void Activate() override;
    void Deactivate() override;

    EngineState CurrentEngineState() const;
    bool ReadAllowed() const;
    // Whether the engine takes the page's write now.
    bool WriteAccepted() const;
    // The options, the profile buttons, read and write by the engine state; then the focus.
    void UpdateControls();
    // Resets the status images and empties the read values before a request.
    void PrepareRequest();
    // As before any request, and notes what goes out, so that only that is marked written.
    void PrepareWrite();
    // Column 2 from the profile of the settings, which the other page may have changed.
    void ShowProfile();
    // The service history's rows of the write being started, made once its result is known
    // (from each item's status); source names the page.
    using ChangeRows = std::function<std::vector<ChangeRow>(const WriteStatusTable&)>;
    void NoteWrite(std::string source, ChangeRows rows);
    // Shows what the noted write changes against what was read and asks once whether to
    // write; true to go on (also when it changes nothing). A write declined is forgotten.
    bool ConfirmNotedWrite();

    virtual ParameterListCtrl& Grid() const = 0;
    virtual std::span<const uint32_t> PageMessages() const = 0;
    virtual bool WriteAllowed() const = 0;
    // The page's own options and controls beyond the shared ones.
    virtual void UpdateOwnControls(bool optionsAllowed) = 0;
    virtual void ClearReadValues() = 0;
    virtual void StartRead() = 0;
    // Builds what to write and starts the write, or says why it cannot.
    virtual void StartWrite() = 0;
    virtual void StoreSerial(int serial) = 0;
    // Whether the page's values to write are still the tool's own defaults.
    virtual bool ValuesAreDefaults() const = 0;
    virtual void OnOption(int id) = 0;
    virtual void OnSensorData() {}
    virtual void OnDeviceData() = 0;
    virtual void OnWriteStatus() = 0;
    // The profile record of the settings changed as a whole.
    virtual void OnProfileLoaded() { ShowProfile(); }
    // The engine state changed; the controls follow after.
    virtual void OnEngineStateChanged() {}

    Settings& settings_;
    Engine& engine_;

private:
    void OnEngineState(EngineState oldState, EngineState newState);
    void OnWriteFinished();
    void RecordNotedWrite();
    void OnLinkState();
    void OnGridChanged(bool serialChanged);
    void LoadProfileFile();

    std::optional<InstrumentSeen> writeInstrument_;
    std::string writeSource_;
    ChangeRows writeRows_;
    const PageRequests requests_;
    const EngineState writeState_;  // the engine state while the page writes
    const size_t serialItem_;
};
