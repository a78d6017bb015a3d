#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/device_data.h"
#include "device/device_timing.h"
#include "device/loop_measurements.h"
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

// The model of the one connected instrument. It owns the link, runs one operation at a
// time on a worker thread, keeps what it read and what is queued for writing in data
// blocks guarded by dataLock, and reports through the notification slots, which a derived
// class turns into messages. Views copy the blocks while holding dataLock.
//
// An operation ends finished (linkState Ready with OnLinkState), failed (LinkError with
// OnLinkState) or aborted through stopEvent (Ready, no notification).
class SensorModbusInterface {
public:
    // Notification slots 0..12, called on the worker thread with dataLock released.
    virtual void OnLinkState() {}
    virtual void OnSensorData() {}
    virtual void OnDeviceData() {}
    virtual void OnWriteStatus() {}
    virtual void OnEventJournalState() {}
    virtual void OnEventJournalRecords() {}
    virtual void OnMeasurementJournalState() {}
    virtual void OnMeasurementJournalRecords() {}
    virtual void OnAverageJournalState() {}
    virtual void OnAverageJournalRecords() {}
    virtual void OnMeasurements() {}
    virtual void OnIntlog(int /*count*/) {}
    virtual void OnTerminal(int /*count*/) {}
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
    bool StartReadDevice();
    bool StartWriteDevice(const DeviceWriteSet& values);

    void StartWorker();
    void StopWorker();

    void ResetWriteStatus();
    void MarkWriteFailed(bool sensorItems, bool deviceItems);

    // The caller holds dataLock.
    void AddLoopMeasurement(const SensorCalibrationLoopMeasurementsPoint& point);
    void ClearLoopMeasurements();
    // The newest points, at most count, oldest first; returns how many.
    size_t CopyLoopMeasurements(size_t count,
                                std::vector<SensorCalibrationLoopMeasurementsPoint>& destination);

    void SetTiming(const DeviceTiming& timing) { timing_ = timing; }

    ModbusAsciiMaster channel;
    bool serialLink = false;  // members from here to commandRegister are guarded by dataLock
    uint8_t unitAddress = 0;
    bool unitAddressKnown = false;
    int32_t channelIndex = 0;
    std::atomic<int> linkState{Closed};
    DeviceData deviceData;
    DeviceWriteSet deviceWriteValues;
    WriteStatusTable writeStatus{};
    SensorCalibrationLoopMeasurements loopMeasurements;
    TCriticalSection dataLock;
    std::string devicePassword;
    std::string manufacturerPassword;
    std::string calibrationPassword;

private:
    using Exchange = std::function<bool()>;
    using Store = std::function<void(bool ok)>;
    using Slot = void (SensorModbusInterface::*)();

    void ClearReadData();
    bool StartOperation(int code, const std::function<void()>& prepare);
    void RunWorker();

    // Request steps shared by the operation bodies; false ends the body.
    bool Aborted();
    bool FailLink();
    void Finish();
    bool Request(bool strict, const Exchange& exchange, const Store& store);
    bool ReadRegisters(bool strict, uint16_t start, uint16_t count,
                       const std::function<void(const uint8_t* data)>& store);
    bool WriteItem(size_t item, const std::function<bool(const DeviceWriteSet&)>& enabled,
                   const std::function<bool(const DeviceWriteSet&)>& exchange,
                   const std::function<void(const DeviceWriteSet&, bool ok)>& store, Slot slot);

    // Instrument register requests.
    bool ReadUnitAddress(bool strict);
    bool ReadVersionText();
    bool ReadVersionNumber(bool strict);
    bool ReadClockRegister(bool strict);
    bool ReadVerificationDate();
    bool ReadSerialNumber();
    bool ReadDeviceBlock();
    bool ReadChannelBlock(size_t n);
    bool ReadAllChannelBlocks();
    bool ReadJournalDescriptors(bool strict);
    bool WriteUnitAddressItem();
    bool WriteClockItem();
    bool WriteVerificationDateItem();
    bool WriteSerialNumberItem();
    bool WriteDeviceBlockItem();
    bool WriteChannelItem(size_t n);
    bool WriteAllChannelItems();
    bool WriteChannelBlock(size_t n, const RawBlock& block);
    bool UnlockDevice();
    bool WriteCommandRegister(bool strict, uint16_t mask);
    bool LockDevice();
    bool WriteDeviceItems(const DeviceWriteSet& values);

    // Measurement requests.
    bool ReadEnvironment();
    bool ReadChannelStatus();
    bool ReadChannelValues();
    bool WaitCycle();
    void AddPollPoint();

    // Operation bodies.
    void ReadDevice();
    void WriteDevice();
    void PollMeasurements();

    std::thread worker;
    ManualResetEvent stopEvent;
    DeviceTiming timing_;
};
