#pragma once

#include <cstdint>
#include <functional>

#include "device/engine_requests.h"
#include "device/notification_map.h"
#include "device/sensor_modbus_interface.h"
#include "domain/link_type.h"

// The one object through which the user interface drives the instrument: holds the
// connection settings and its own request state, connects before every request, starts
// the device interface's operation and posts every notification as a window message to
// the windows registered for it. Requests run on the user-interface thread and return at
// once; the end of a request is reported by MSG_ENGINE_STATE (state, 1).
class Engine : public NotificationMap, public SensorModbusInterface {
public:
    explicit Engine(MessagePoster& poster) : NotificationMap(poster) {}
    // The worker calls the overrides below until its last notification: it is joined
    // before they go.
    ~Engine() override { StopWorker(); }

    // Connection settings, filled as one block by the application.
    LinkType linkType = LinkType::None;
    int32_t comPort = 0;
    int32_t baudRate = 9600;
    uint32_t ipAddress = 0;  // host byte order
    int32_t tcpPort = 0;
    int32_t unitId = 1;
    EngineState engineState = EngineState::Off;  // touched by the user-interface thread only
    DeviceWriteSet pendingDeviceValues;
    SensorWriteSet pendingSensorValues;

    bool Connect(bool reset);
    // Ends the running request: a write after its item on the wire, with the instrument
    // closed again; anything else at once.
    void StopCurrent();

    bool ReadSensor(int32_t channelNumber);
    bool WriteSensor(int32_t channelNumber, const SensorWriteSet& sensorValues,
                     const DeviceWriteSet& deviceValues);
    bool ReadEventJournal();
    bool ReadMeasurementJournal();
    bool ReadAverageJournal();
    bool ClearJournals(bool events, bool measurements, bool averages);
    bool ReadDevice();
    bool WriteDevice(const DeviceWriteSet& values);
    bool ReadSensorSettings(int32_t channelNumber);
    bool SetCalibrationLoop(const LoopSettings& settings);
    bool ReadInternalSettings(int32_t parameterIndex);
    bool WriteInternalSettings(const InternalWriteRequest& request);
    bool StartIntlog();
    bool SendTerminalCommand(int32_t channelNumber, const std::string& text);
    bool FactoryLoad(int32_t channelNumber);
    bool FactorySave(int32_t channelNumber);
    bool StartMeasurements();

    // Tells the registered windows that engineState went from one state to another.
    void PostEngineState(EngineState from, EngineState to);
    // Called on MSG_LINK_STATE: ends the request once the worker is idle.
    void CheckCompletion();
    // Stops the worker, reconnects and reads the sensor list, on this thread.
    bool ReadSensorList();
    // True when some item was written and none failed; someWritten tells the former.
    bool GetWriteOutcome(bool& someWritten);

    void OnLinkState() override;
    void OnSensorData() override;
    void OnDeviceData() override;
    void OnWriteStatus() override;
    void OnEventJournalState() override;
    void OnEventJournalRecords() override;
    void OnMeasurementJournalState() override;
    void OnMeasurementJournalRecords() override;
    void OnAverageJournalState() override;
    void OnAverageJournalRecords() override;
    void OnMeasurements() override;
    void OnIntlog(int count) override;
    void OnTerminal(int count) override;

private:
    // The common road of a request: accepted state, stop, connect, start, MSG_ENGINE_STATE.
    // The connect's reset flag is the request's unless resetOnConnect is given.
    // failed runs when the request could not start, before the end is posted.
    bool RunRequest(EngineRequest request, const std::function<bool()>& start,
                    const std::function<void()>& failed = {});
    void PostSlot(uint32_t message, intptr_t wParam = 0);
};
