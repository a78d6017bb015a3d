#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/engine_state.h"
#include "device/loop_settings.h"
#include "pages/sensor_settings/settings_window.h"
#include "resources/string_ids.h"

class GridListCtrl;

// One quantity a heated sensor type can log: its code, its name and the graph's value index
// (-1: not drawn).
struct LoggedQuantity {
    int code;
    StringId name;
    int graphIndex;
};

// The quantities a heated sensor type can log, in the order its lists offer them (the
// first, "нет", is code 0).
struct HeaterLogCodes {
    std::span<const LoggedQuantity> offered;

    // The list entry of a code; entry 0 for a code the list does not offer.
    int EntryOf(int code) const;
    // The code of a list entry; 0 for no entry.
    int CodeOf(int entry) const;
    std::string_view NameOf(int code) const;
    int GraphIndexOf(int code) const;
};

// The codes of a heated sensor type, or nullptr for a type without a heater log.
const HeaterLogCodes* HeaterLogCodesOf(int sensorType);
// The three quantity codes and the period code of the log parameters as answered.
std::array<int, 4> LogParameterCodes(const SensorData& sensor);

// The log as a CSV text: the PID line and the header of the logged quantities when they
// were answered, then one line per record with values; decimal points become commas.
std::string HeaterLogCsv(const SensorIntlog& log, const SensorData& sensor,
                         const HeaterLogCodes& codes);

// The heater page of a heated sensor's tab host: the heater switch, its temperature and
// PID coefficients, the parameters of the heater log, and the log as read, which it saves
// and whose graph it asks the calibration page (page) for. Showing it tells the page, which
// then stops its other polling.
class IntdlgLog : public SettingsWindow {
public:
    IntdlgLog(const DialogTemplate& layout, const HeaterLogCodes& codes, QWidget* parent,
              Engine& engine, WindowHandle page);

    void OnCommand(int id) override;
    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;

    GridListCtrl& LogList() const { return *list_; }

protected:
    QWidget* CreateCustomControl(const ControlTemplate& control) override;
    void OnInitDialog() override;
    void OnEnable(bool enabled) override;
    void EnableButtons(bool allowed) override;
    void ShowValues(const SensorData& sensor) override;

    // The type's way to start a logging run: its button and the request it sends; none when
    // there is nothing to send.
    virtual int StartButton() const = 0;
    virtual bool StartEnabled(const SensorData& sensor) const = 0;
    virtual std::optional<InternalWriteRequest> StartRequest(const SensorData& sensor) const = 0;
    // Whether the sensor took the start request, once it has ended.
    virtual bool StartTaken(const SensorData& sensor) const = 0;

    bool Write(const std::optional<InternalWriteRequest>& request);

private:
    void Read(int index);
    void SwitchHeater();
    void ReadLog();
    void SaveLog();
    std::optional<InternalWriteRequest> PidRequest();
    std::optional<InternalWriteRequest> LogParametersRequest() const;
    void ShowTitles(const SensorData& sensor);
    void ShowCount(size_t count);
    void ReloadLog();
    void AppendLog();
    void ReportStart(EngineState endedState);

    const HeaterLogCodes& codes_;
    const WindowHandle page_;
    GridListCtrl* list_ = nullptr;
    // A start request is on its way: its end tells whether the sensor took it.
    bool startAwaited_ = false;
};

class IntdlgSemiLog : public IntdlgLog {
public:
    IntdlgSemiLog(QWidget* parent, Engine& engine, WindowHandle page);

protected:
    int StartButton() const override;
    bool StartEnabled(const SensorData& sensor) const override;
    std::optional<InternalWriteRequest> StartRequest(const SensorData& sensor) const override;
    bool StartTaken(const SensorData& sensor) const override;
};

class IntdlgTCatpwrLog : public IntdlgLog {
public:
    IntdlgTCatpwrLog(QWidget* parent, Engine& engine, WindowHandle page);

protected:
    void OnInitDialog() override;
    int StartButton() const override;
    bool StartEnabled(const SensorData& sensor) const override;
    std::optional<InternalWriteRequest> StartRequest(const SensorData& sensor) const override;
    bool StartTaken(const SensorData& sensor) const override;
};
