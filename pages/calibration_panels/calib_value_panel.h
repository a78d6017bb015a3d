#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "domain/quantity.h"
#include "pages/calibration_panels/calibration_point_hooks.h"
#include "pages/sensor_entry_text.h"
#include "platform/dialog_window.h"

class Engine;

// A static that shows one value of the sensor.
struct ShownValue {
    int control;
    EntryText text;
};

// A button that reads one internal setting of the sensor again.
struct ReadButton {
    int control;
    int32_t index;
};

// A button that sends the text of an edit as an internal setting of a kind: a coefficient
// to write, or the reference of a calibration.
struct SendButton {
    int control;
    int edit;
    int32_t kind;
    bool heaterOff = false;  // refused, with a warning, while the sensor's heater is on
};

// What one calibration panel shows, reads and sends.
struct CalibValuePanelData {
    const DialogTemplate* layout;
    std::span<const ShownValue> values;
    std::span<const ReadButton> reads;
    std::span<const SendButton> sends;
};

// A calibration panel: the sensor's values as last read, each with its read button, and
// the edits whose texts go to the sensor as coefficients or calibration references. Its
// buttons follow the engine; a request that cannot start makes the page restart its loop. A
// calibration point goes out and is recorded through the page's hooks.
class CalibValuePanel : public DialogWindow {
public:
    CalibValuePanel(const CalibValuePanelData& panel, QWidget* parent, Engine& engine,
                    WindowHandle page, CalibrationPointHooks& hooks);
    ~CalibValuePanel() override;

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id) override;

protected:
    void OnEnable(bool enabled) override;

private:
    void RefreshButtons();
    void RefreshValues();
    void Read(const ReadButton& button);
    void Send(const SendButton& button);
    bool HeaterOn();
    Quantity SentQuantity(const SendButton& button);
    // The request did not start: the buttons show why, the page restarts its loop.
    void NotStarted();
    // Tells, once the awaited send has ended, whether the sensor took it.
    void FollowAwaited(uint32_t message, intptr_t wParam, intptr_t lParam);
    void ConcludeAwaited();
    void RecordCalibration(int32_t kind, const SensorData& sensor, bool accepted);

    const CalibValuePanelData& data_;
    Engine& engine_;
    const WindowHandle page_;
    CalibrationPointHooks& hooks_;
    bool active_ = false;
    // The send on its way to the sensor, as a request of its own or as the calibration loop's
    // next point.
    const SendButton* awaited_ = nullptr;
    std::string sentValue_;  // the value of the awaited send, as it went to the sensor
    bool awaitedInLoop_ = false;
};
