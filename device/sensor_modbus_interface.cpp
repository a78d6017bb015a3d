#include "device/sensor_modbus_interface.h"

#include <algorithm>

SensorModbusInterface::SensorModbusInterface() {
    // Repetitions inside the master (busy answers) end as soon as a stop is asked for.
    channel.SetStopPredicate([this] { return stopEvent.IsSet() && !ignoreStop_; });
}

SensorModbusInterface::~SensorModbusInterface() {
    StopWorker();
}

void SensorModbusInterface::ClearReadData() {
    unitAddressKnown = false;
    TCsLock lock(dataLock);
    data_.deviceData = {};
    data_.writeStatus = {};
}

bool SensorModbusInterface::ConnectSerial(int32_t port, int32_t baud, bool reset) {
    serialLink = true;
    journalPage = -1;
    if (reset) {
        ClearReadData();
    }
    if (port < 1) {
        linkState = NotConfigured;
        return false;
    }
    const bool opened = channel.OpenSerial(port, baud);
    linkState = opened ? Ready : OpenFailed;
    return opened;
}

bool SensorModbusInterface::ConnectTcp(uint8_t unit, uint32_t address, uint16_t port, bool reset) {
    serialLink = false;
    journalPage = -1;
    unitAddress = unit;
    if (reset) {
        ClearReadData();
    }
    if (address == 0 || port == 0) {
        linkState = NotConfigured;
        return false;
    }
    channel.SetUnit(unit);
    const bool opened = channel.OpenTcp(unit, address, port);
    linkState = opened ? Ready : OpenFailed;
    return opened;
}

void SensorModbusInterface::Disconnect() {
    StopWorker();
    channel.Close();
    journalPage = -1;
    linkState = Closed;
}

bool SensorModbusInterface::StartOperation(int code, const std::function<void()>& prepare) {
    const int state = linkState;
    if (state != LinkError && state != Ready) {
        return false;
    }
    {
        TCsLock lock(dataLock);
        prepare();
    }
    linkState = code;
    StartWorker();
    return true;
}

bool SensorModbusInterface::StartReadDevice() {
    const int state = linkState;
    if (state != LinkError && state != Ready) {
        return false;
    }
    unitAddressKnown = false;
    return StartOperation(kOpReadDevice, [this] { data_.deviceData = {}; });
}

bool SensorModbusInterface::StartWriteDevice(const DeviceWriteSet& values) {
    return StartOperation(kOpWriteDevice, [this, &values] {
        data_.deviceWriteValues = values;
        data_.writeStatus = {};
    });
}

void SensorModbusInterface::StartWorker() {
    StopWorker();
    stopEvent.Reset();
    worker = std::thread([this] { RunWorker(); });
}

void SensorModbusInterface::StopWorker() {
    if (worker.joinable()) {
        stopEvent.Set();
        worker.join();
    }
}

void SensorModbusInterface::RunWorker() {
    switch (linkState.load()) {
        case kOpReadSensor:
            ReadSensor();
            break;
        case kOpWriteSensor:
            WriteSensor();
            break;
        case kOpReadEventJournal:
        case kOpReadMeasurementJournal:
        case kOpReadAverageJournal:
            ReadJournal(JournalOf(linkState));
            break;
        case kOpClearJournals:
            ClearJournals();
            break;
        case kOpReadSensorSettings:
            ReadSensorSettings();
            break;
        case kOpCalibrationLoop:
            CalibrationLoop();
            break;
        case kOpReadInternalSettings:
            ReadInternalSettings();
            break;
        case kOpWriteInternalSettings:
            WriteInternalSettings();
            break;
        case kOpReadIntlog:
            ReadIntlog();
            break;
        case kOpTerminalCommand:
            TerminalCommand();
            break;
        case kOpFactoryLoad:
            FactoryCommand(SensorCmd::WMMC);
            break;
        case kOpFactorySave:
            FactoryCommand(SensorCmd::CSMC);
            break;
        case kOpReadDevice:
            ReadDevice();
            break;
        case kOpWriteDevice:
            WriteDevice();
            break;
        case kOpPollMeasurements:
            PollMeasurements();
            break;
        default:
            break;
    }
}

void SensorModbusInterface::ResetWriteStatus() {
    {
        TCsLock lock(dataLock);
        data_.writeStatus = {};
    }
    OnWriteStatus();
}

void SensorModbusInterface::MarkWriteFailed(bool sensorItems, bool deviceItems) {
    {
        TCsLock lock(dataLock);
        // Nothing reached the instrument: no clear was refused and no lock left open.
        const auto deviceFirst = data_.writeStatus.begin() + kSensorWriteItems;
        if (sensorItems) {
            std::fill(data_.writeStatus.begin(), deviceFirst, WriteStatus::Failed);
        }
        if (deviceItems) {
            std::fill(deviceFirst, data_.writeStatus.begin() + kJournalClearItem,
                      WriteStatus::Failed);
        }
    }
    OnWriteStatus();
}

void SensorModbusInterface::AddLoopMeasurement(
    const SensorCalibrationLoopMeasurementsPoint& point) {
    TCsLock lock(dataLock);
    data_.loopMeasurements.push_back(point);
    while (data_.loopMeasurements.size() > kMaxLoopPoints) {
        data_.loopMeasurements.pop_front();
    }
}

void SensorModbusInterface::ClearLoopMeasurements() {
    {
        TCsLock lock(dataLock);
        data_.loopMeasurements.clear();
    }
    OnMeasurements();
}

size_t SensorModbusInterface::CopyLoopMeasurements(
    size_t count, std::vector<SensorCalibrationLoopMeasurementsPoint>& destination) {
    destination.clear();
    TCsLock lock(dataLock);
    const size_t copied = std::min(count, data_.loopMeasurements.size());
    destination.assign(data_.loopMeasurements.end() - static_cast<std::ptrdiff_t>(copied),
                       data_.loopMeasurements.end());
    return copied;
}

// A request begins by testing the stop event without waiting; an abort ends the body
// without notification.
bool SensorModbusInterface::Aborted() {
    if (!stopEvent.IsSet()) {
        return false;
    }
    linkState = Ready;
    return true;
}

// An exchange cut short by a stop is no link failure: the operation ends as aborted.
bool SensorModbusInterface::FailLink() {
    if (Aborted()) {
        return false;
    }
    linkState = LinkError;
    OnLinkState();
    return false;
}

void SensorModbusInterface::Finish() {
    linkState = Ready;
    OnLinkState();
}

bool SensorModbusInterface::Request(bool strict, const Exchange& exchange, const Store& store,
                                    Slot slot) {
    if (Aborted()) {
        return false;
    }
    const bool ok = exchange();
    if (!ok && Aborted()) {
        return false;  // cut short by a stop: nothing was read, nothing failed
    }
    {
        TCsLock lock(dataLock);
        store(ok);
    }
    (this->*slot)();
    return ok || !strict ? true : FailLink();
}

bool SensorModbusInterface::ReadRegisters(bool strict, uint16_t start, uint16_t count,
                                          const std::function<void(const uint8_t* data)>& store) {
    const uint8_t* data = nullptr;
    return Request(
        strict,
        [&] {
            int32_t length = 0;
            const ModbusStatus status = channel.Transact(unitAddress, modbus::kReadInputRegisters,
                                                         start, count, data, length, strict);
            return status == ModbusStatus::Success && length == 2 * count;
        },
        [&](bool ok) { store(ok ? data : nullptr); });
}
