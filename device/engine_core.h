#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "device/device_timing.h"
#include "device/engine_data.h"
#include "device/engine_slots.h"
#include "device/manual_reset_event.h"
#include "modbus/critical_section.h"
#include "modbus/modbus_ascii_master.h"

// linkState: the state of the device interface, or the code of the running operation.
enum LinkState : int {
    Closed = 0,
    NotConfigured = 1,
    OpenFailed = 2,
    LinkError = 3,
    Ready = 4,
};

// Operation codes (codes 6 and 15..17 are not used).
enum OperationCode : int {
    kOpReadSensor = 5,
    kOpWriteSensor = 7,
    kOpReadEventJournal = 8,
    kOpReadMeasurementJournal = 9,
    kOpReadAverageJournal = 10,
    kOpClearJournals = 11,
    kOpReadDevice = 12,
    kOpPollMeasurements = 13,
    kOpWriteDevice = 14,
    kOpReadSensorSettings = 18,
    kOpCalibrationLoop = 19,
    kOpReadInternalSettings = 20,
    kOpWriteInternalSettings = 21,
    kOpReadIntlog = 22,
    kOpTerminalCommand = 23,
    kOpFactoryLoad = 24,
    kOpFactorySave = 25,
};

// What every operation of the device interface shares: the link and its state, the data
// guarded by dataLock, the pauses, the stop event, and the steps of one request, which
// report through the slots.
class EngineCore {
public:
    using Exchange = std::function<bool()>;
    using Store = std::function<void(bool ok)>;
    using Slot = void (EngineSlots::*)();
    using CountSlot = void (EngineSlots::*)(int count);

    explicit EngineCore(EngineSlots& slots);
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;

    // Request steps shared by the operation bodies; false ends the body.
    bool Aborted();
    bool FailLink();
    void Finish();
    // Runs steps, then settle with their outcome. A link failure in the steps is announced
    // only after settle, so that whoever takes the end of the request finds what settle
    // stored (the items a refused unlock leaves unwritten, the lock after a failed clear).
    bool SettleBeforeFailure(const Exchange& steps, const std::function<void(bool ok)>& settle);
    // The exchange runs with dataLock released, store with it held; slot follows.
    bool Request(bool strict, const Exchange& exchange, const Store& store,
                 Slot slot = &EngineSlots::OnDeviceData);
    // Reads with the link's attempts when strict or retry, else with one.
    bool ReadRegisters(bool strict, uint16_t start, uint16_t count,
                       const std::function<void(const uint8_t* data)>& store, bool retry = false);
    void Notify(Slot slot) { (slots_.*slot)(); }
    void Notify(CountSlot slot, int count) { (slots_.*slot)(count); }

    // The measurement history, which the loop, the polling and the settings read share.
    // Keeps the newest kMaxLoopPoints points; takes dataLock.
    void AddLoopMeasurement(const SensorCalibrationLoopMeasurementsPoint& point);
    // Announces the emptied history.
    void ClearLoopMeasurements();

    ModbusAsciiMaster channel;
    std::atomic<int> linkState{Closed};
    // Owned by the thread that runs the link: the user interface while no worker runs.
    bool serialLink = false;
    uint8_t unitAddress = 0;
    bool unitAddressKnown = false;
    // The journal page last selected in the instrument; -1 after any connect or close.
    int64_t journalPage = -1;
    mutable TCriticalSection dataLock;
    EngineData data;  // guarded by dataLock
    // Read by the worker, changed by the user interface while it may run: both sides hold
    // dataLock.
    std::string devicePassword;
    std::string manufacturerPassword;
    std::string calibrationPassword;
    DeviceTiming timing;
    // Set by StopWorker before it waits for the worker; every request tests it.
    ManualResetEvent stopEvent;
    // Set by the worker for an exchange that must go out although a stop was asked for.
    std::atomic<bool> ignoreStop{false};
    // Set to end a running write early without cutting an exchange short: the item on the
    // wire gets its answer, the items not yet sent are left unwritten, and the instrument is
    // closed as at the end of every write. Reset when the next operation starts.
    std::atomic<bool> windDown{false};

private:
    EngineSlots& slots_;
    // Worker thread only: a link failure waits for the settling step.
    bool holdFailure_ = false;
    bool failureHeld_ = false;
};
