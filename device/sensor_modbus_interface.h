#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/calibration_loop.h"
#include "device/device_data.h"
#include "device/device_operations.h"
#include "device/device_timing.h"
#include "device/engine_core.h"
#include "device/engine_data.h"
#include "device/journal_operations.h"
#include "device/journal_ring.h"
#include "device/loop_measurements.h"
#include "device/loop_settings.h"
#include "device/manual_reset_event.h"
#include "device/measurement_polling.h"
#include "device/sensor_data.h"
#include "device/sensor_operations.h"
#include "device/sensor_services.h"
#include "modbus/critical_section.h"
#include "modbus/locked.h"
#include "modbus/modbus_ascii_master.h"

// The model of the one connected instrument. It owns the link, runs one operation at a
// time on a worker thread, keeps what it read and what is queued for writing in data
// blocks guarded by dataLock, and reports through the notification slots, which a derived
// class turns into messages. Views copy the blocks through Data(), which holds dataLock.
//
// An operation ends finished (linkState Ready with OnLinkState), failed (LinkError with
// OnLinkState) or aborted through stopEvent (Ready, no notification).
class SensorModbusInterface : public EngineSlots {
public:
    // Notification slots 0..12, called on the worker thread with dataLock released; none
    // does anything here.
    void OnLinkState() override {}
    void OnSensorData() override {}
    void OnDeviceData() override {}
    void OnWriteStatus() override {}
    void OnEventJournalState() override {}
    void OnEventJournalRecords() override {}
    void OnMeasurementJournalState() override {}
    void OnMeasurementJournalRecords() override {}
    void OnAverageJournalState() override {}
    void OnAverageJournalRecords() override {}
    void OnMeasurements() override {}
    void OnIntlog(int /*count*/) override {}
    void OnTerminal(int /*count*/) override {}
    virtual ~SensorModbusInterface();

    SensorModbusInterface();
    SensorModbusInterface(const SensorModbusInterface&) = delete;
    SensorModbusInterface& operator=(const SensorModbusInterface&) = delete;

    // Connection (user-interface thread, worker stopped). reset forgets the unit address
    // and every value read so far.
    bool ConnectSerial(int32_t port, int32_t baud, bool reset);
    bool ConnectTcp(uint8_t unit, uint32_t address, uint16_t port, bool reset);
    void Disconnect();

    // Operation starters: false unless idle after a successful connect.
    bool StartReadSensor(int32_t channel);
    bool StartWriteSensor(int32_t channel, const SensorWriteSet& sensorValues,
                          const DeviceWriteSet& deviceValues);
    bool StartReadDevice();
    bool StartWriteDevice(const DeviceWriteSet& values);
    bool StartReadSensorSettings(int32_t channel);
    // run false stops a read of that journal and is true when one was running.
    bool StartReadEventJournal(bool run);
    bool StartReadMeasurementJournal(bool run);
    bool StartReadAverageJournal(bool run);
    bool StartClearJournals(bool events, bool measurements, bool averages);
    // A read of the journal (operation code 8, 9 or 10) that could not start: no worker runs.
    void FailJournalStart(int opCode);
    bool StartCalibrationLoop(const LoopSettings& settings);
    bool StartReadInternalSettings(int32_t parameterIndex);
    bool StartWriteInternalSettings(const InternalWriteRequest& request);
    bool StartTerminalCommand(int32_t channel, const std::string& text);
    bool StartFactoryLoad(int32_t channel);
    bool StartFactorySave(int32_t channel);
    bool StartReadIntlog();
    bool StartPollMeasurements();

    // Calibration loop, user-interface thread.
    bool UpdateLoopPoint(const InternalWriteRequest& request) {
        return loop_.UpdateLoopPoint(request);
    }
    bool IsLoopPointPending() { return loop_.IsLoopPointPending(); }
    // The calibration point that the loop could not send before it stopped or left cyclic
    // mode (kind 0: none), once; the loss was announced with OnLinkState.
    InternalWriteRequest TakeLostLoopPoint() { return loop_.TakeLostLoopPoint(); }
    void CloseLoopLog() { loop_.CloseLoopLog(); }
    void CopyTerminalLog(SensorTerminalLog& destination) { services_.CopyTerminalLog(destination); }
    // Copies the records from position skip on; returns how many.
    size_t CopyIntlog(size_t skip, SensorIntlog& destination) {
        return services_.CopyIntlog(skip, destination);
    }

    // Journal snapshots, taken under dataLock.
    void CopyEventJournal(SensorJournalContent& destination);
    void CopyMeasurementJournal(SensorMeJournalContent& destination, bool onlyExceedances);
    void CopyAverageJournal(SensorMeJournalContent& destination);

    void StartWorker();
    void StopWorker();
    // Ends a running write after its item on the wire, with the instrument closed again;
    // other operations take no notice. Callable from any thread.
    void WindDown() { core_.windDown = true; }
    // Waits until the running operation has ended on its own, without stopping it: only for
    // an operation that ends by itself, such as a write.
    void AwaitWorker();
    // Whether an operation's thread is alive: none once StopWorker has returned, so nothing
    // read or posted can follow. Asked on the thread that starts and stops the worker.
    bool WorkerRunning() const { return worker.joinable(); }

    void ResetWriteStatus();
    void MarkWriteFailed(bool sensorItems, bool deviceItems);

    // Keeps the newest kMaxLoopPoints points; takes dataLock.
    void AddLoopMeasurement(const SensorCalibrationLoopMeasurementsPoint& point);
    void ClearLoopMeasurements();
    // The newest points, at most count, oldest first; returns how many.
    size_t CopyLoopMeasurements(size_t count,
                                std::vector<SensorCalibrationLoopMeasurementsPoint>& destination);

    void SetTiming(const DeviceTiming& timing) { core_.timing = timing; }

    // The only way to what the interface read and queued: the view holds dataLock while it
    // lives. The lock is recursive, so views nest on one thread.
    Locked<EngineData> Data() { return Locked<EngineData>(core_.dataLock, core_.data); }
    Locked<const EngineData> Data() const {
        return Locked<const EngineData>(core_.dataLock, core_.data);
    }

    ModbusAsciiMaster& Channel() { return core_.channel; }
    // linkState: the state of the link or the code of the running operation.
    int LinkStateNow() const { return core_.linkState; }
    bool UnitAddressKnown() const { return core_.unitAddressKnown; }
    // The journal page last selected in the instrument; -1 after any connect or close.
    int64_t JournalPage() const { return core_.journalPage; }

    void SetAccessCodes(std::string device, std::string manufacturer, std::string calibration);
    std::string DeviceCode() { return device_.DeviceCode(); }

private:
    void ClearReadData();
    // Starts the worker on operation code once idle after a successful connect; prepare runs
    // under dataLock before.
    bool StartOperation(int code, const std::function<void()>& prepare);
    // The read of the journal that operation code opCode reads; run false stops it.
    bool StartReadJournal(int opCode, bool run);
    void RunWorker();

    EngineCore core_;
    DeviceOperations device_;
    JournalOperations journals_;
    SensorOperations sensor_;
    SensorServices services_;
    CalibrationLoop loop_;
    MeasurementPolling polling_;
    std::thread worker;

protected:
    // Asks the running operation to stop, as StopWorker does before it waits.
    void SetStopEvent() { core_.stopEvent.Set(); }
};
