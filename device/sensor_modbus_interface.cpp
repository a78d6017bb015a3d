/*
 * Runs the link to the instrument: it opens and closes the channel, starts one operation at a time
 * on a worker thread and copies out loop measurements and journals. A typical Start call checks
 * the link state, stores its request in core_.data under the data lock, puts the operation code
 * into linkState and starts the thread. RunWorker then picks the part to call by that code. The
 * parts share core_, which holds the channel, the state, the data and the stop event. Disconnect
 * and the destructor end the worker before anything it uses goes away.
 */
#include "device/sensor_modbus_interface.h"

#include <algorithm>

// C++ initialises members in the order of their declaration, not of this list, so the declarations
// must keep an order in which no part uses another that is not built yet.
SensorModbusInterface::SensorModbusInterface()
    : core_(*this),
      device_(core_),
      journals_(core_, device_),
      sensor_(core_, device_),
      services_(core_, sensor_),
      loop_(core_, sensor_, services_),
      polling_(core_, device_) {}

namespace {

// A read of the instrument or of one sensor starts afresh, but keeps the channel blocks it does
// not read again: they were read on this link and still hold.
void ForgetAllButChannels(DeviceData& data) {
    // The flags are saved together with the blocks, because a block without its flag would count
    // as not read.
    const auto blocks = data.channelBlocks;
    const auto valid = data.channelValid;
    data = {};
    data.channelBlocks = blocks;
    data.channelValid = valid;
}

}  // namespace

SensorModbusInterface::~SensorModbusInterface() {
    // Destroying a std::thread that is still joinable terminates the program, and the worker uses
    // the members of this object.
    StopWorker();
}

// Drops the device data and the write status; the sensor data and the loop measurements stay.
void SensorModbusInterface::ClearReadData() {
    core_.unitAddressKnown = false;
    TCsLock lock(core_.dataLock);
    core_.data.deviceData = {};
    core_.data.writeStatus = {};
}

bool SensorModbusInterface::ConnectSerial(int32_t port, int32_t baud, bool reset) {
    core_.serialLink = true;
    core_.journalPage = -1;
    if (reset) {
        ClearReadData();
    }
    // Port numbers start at 1; with a lower one no open is tried, and the state says NotConfigured
    // instead of OpenFailed.
    if (port < 1) {
        core_.linkState = NotConfigured;
        return false;
    }
    const bool opened = core_.channel.OpenSerial(port, baud);
    core_.linkState = opened ? Ready : OpenFailed;
    return opened;
}

bool SensorModbusInterface::ConnectTcp(uint8_t unit, uint32_t address, uint16_t port, bool reset) {
    core_.serialLink = false;
    core_.journalPage = -1;
    core_.unitAddress = unit;
    if (reset) {
        ClearReadData();
    }
    // A zero address or port means there is nothing to connect to, so the channel is not opened.
    if (address == 0 || port == 0) {
        core_.linkState = NotConfigured;
        return false;
    }
    core_.channel.SetUnit(unit);
    const bool opened = core_.channel.OpenTcp(unit, address, port);
    core_.linkState = opened ? Ready : OpenFailed;
    return opened;
}

void SensorModbusInterface::Disconnect() {
    // The worker is joined before the channel closes, so that it is not in the middle of a
    // request. Closed is set last, because a stopped worker may still write its own state, as
    // WaitCycle does with Ready.
    StopWorker();
    core_.channel.Close();
    core_.journalPage = -1;
    core_.linkState = Closed;
}

// The common way to start an operation. LinkError is accepted as well as Ready, so a failed
// operation can be repeated without connecting again; in any other state nothing is changed and
// the result is false.
bool SensorModbusInterface::StartOperation(int code, const std::function<void()>& prepare) {
    const int state = core_.linkState;
    if (state != LinkError && state != Ready) {
        return false;
    }
    {
        TCsLock lock(core_.dataLock);
        // Called before this method returns, so the callers' lambdas may capture their arguments
        // by reference.
        prepare();
    }
    // Must be set before the thread starts, since RunWorker chooses its operation by this code.
    core_.linkState = code;
    StartWorker();
    return true;
}

bool SensorModbusInterface::StartReadDevice() {
    // Tested here as well as in StartOperation, so that a refused start leaves unitAddressKnown as
    // it was.
    const int state = core_.linkState;
    if (state != LinkError && state != Ready) {
        return false;
    }
    core_.unitAddressKnown = false;
    return StartOperation(kOpReadDevice, [this] { ForgetAllButChannels(core_.data.deviceData); });
}

bool SensorModbusInterface::StartReadSensor(int32_t channelNumber) {
    // An invalid channel number ends the expression at once, and no data or state is touched.
    return ValidChannel(channelNumber) && StartOperation(kOpReadSensor, [&] {
               core_.unitAddressKnown = false;
               core_.data.channelIndex = channelNumber;
               core_.data.sensorData = {};
               ForgetAllButChannels(core_.data.deviceData);
               // The blocks of the other channels are kept; only the selected channel loses its
               // flag, so its old block does not count as read.
               core_.data.deviceData.channelValid[static_cast<size_t>(channelNumber)] = false;
           });
}

bool SensorModbusInterface::StartWriteSensor(int32_t channelNumber,
                                             const SensorWriteSet& sensorValues,
                                             const DeviceWriteSet& deviceValues) {
    return ValidChannel(channelNumber) && StartOperation(kOpWriteSensor, [&] {
               core_.data.channelIndex = channelNumber;
               core_.data.sensorWriteValues = sensorValues;
               core_.data.deviceWriteValues = deviceValues;
               // The results of an earlier write go, so that they are not taken for this one's.
               core_.data.writeStatus = {};
           });
}

// Unlike StartReadSensor, this keeps the device data and drops only the sensor's answers.
bool SensorModbusInterface::StartReadSensorSettings(int32_t channelNumber) {
    return ValidChannel(channelNumber) && StartOperation(kOpReadSensorSettings, [&] {
               core_.unitAddressKnown = false;
               core_.data.channelIndex = channelNumber;
               core_.data.sensorData = {};
           });
}

bool SensorModbusInterface::StartWriteDevice(const DeviceWriteSet& values) {
    return StartOperation(kOpWriteDevice, [this, &values] {
        // The values are copied into core_.data, so the caller's object need not outlive the call.
        core_.data.deviceWriteValues = values;
        core_.data.writeStatus = {};
    });
}

// Runs on the user-interface thread. Settings that ask for nothing stop the loop.
bool SensorModbusInterface::StartCalibrationLoop(const LoopSettings& settings) {
    if (!RequestsPolling(settings)) {
        // Only a running loop is stopped here; another operation in progress goes on.
        if (core_.linkState == kOpCalibrationLoop) {
            StopWorker();  // the loop's end reports a point it could not send
        }
        loop_.TakeStopSettings(settings);
        return true;
    }
    const int state = core_.linkState;
    // A running loop is accepted here, unlike in StartOperation, so that its settings can be
    // changed without a restart.
    if (state != LinkError && state != Ready && state != kOpCalibrationLoop) {
        return false;
    }
    // Handed over before a new thread starts, so that the loop's first cycle already finds them. A
    // loop that is running keeps its thread.
    loop_.TakeSettings(settings);
    if (state != kOpCalibrationLoop) {
        core_.linkState = kOpCalibrationLoop;
        StartWorker();
    }
    return true;
}

bool SensorModbusInterface::StartReadInternalSettings(int32_t parameterIndex) {
    return StartOperation(kOpReadInternalSettings,
                          [&] { core_.data.internalParamIndex = parameterIndex; });
}

bool SensorModbusInterface::StartWriteInternalSettings(const InternalWriteRequest& request) {
    return StartOperation(kOpWriteInternalSettings, [&] { core_.data.internalRequest = request; });
}

bool SensorModbusInterface::StartTerminalCommand(int32_t channelNumber, const std::string& text) {
    return ValidChannel(channelNumber) && StartOperation(kOpTerminalCommand, [&] {
               core_.data.channelIndex = channelNumber;
               core_.data.terminalText = text;
           });
}

// Stores only the channel; which command is sent follows from the operation code in RunWorker, and
// that is the sole difference from StartFactorySave.
bool SensorModbusInterface::StartFactoryLoad(int32_t channelNumber) {
    return ValidChannel(channelNumber) &&
           StartOperation(kOpFactoryLoad, [&] { core_.data.channelIndex = channelNumber; });
}

bool SensorModbusInterface::StartFactorySave(int32_t channelNumber) {
    return ValidChannel(channelNumber) &&
           StartOperation(kOpFactorySave, [&] { core_.data.channelIndex = channelNumber; });
}

bool SensorModbusInterface::StartReadIntlog() {
    return StartOperation(kOpReadIntlog, [] {});
}

bool SensorModbusInterface::StartPollMeasurements() {
    return StartOperation(kOpPollMeasurements, [] {});
}

void SensorModbusInterface::StartWorker() {
    // Also needed when the last worker has ended by itself: its thread stays joinable until
    // joined, and assigning to a joinable std::thread terminates the program.
    StopWorker();
    // Comes after the join, as an earlier reset could hide the stop from the old worker. Left set,
    // the event would end the new operation at its first wait.
    core_.stopEvent.Reset();
    core_.windDown = false;
    worker = std::thread([this] { RunWorker(); });
}

// Blocks the caller until the worker notices the event and returns. Without a worker it does
// nothing, so repeated calls do no harm.
void SensorModbusInterface::StopWorker() {
    if (worker.joinable()) {
        core_.stopEvent.Set();
        worker.join();
    }
}

// Waits without asking for a stop, so the operation runs to its own end. Measurement polling has
// no such end while its reads succeed, so this call would then keep waiting.
void SensorModbusInterface::AwaitWorker() {
    if (worker.joinable()) {
        worker.join();
    }
}

void SensorModbusInterface::RunWorker() {
    switch (core_.linkState.load()) {
        case kOpReadSensor:
            sensor_.ReadSensor();
            break;
        case kOpWriteSensor:
            sensor_.WriteSensor();
            break;
        case kOpReadEventJournal:
        case kOpReadMeasurementJournal:
        case kOpReadAverageJournal:
            // One call serves the three journals; the code passed on tells which one to read.
            journals_.ReadJournal(core_.linkState);
            break;
        case kOpClearJournals:
            journals_.ClearJournals();
            break;
        case kOpReadSensorSettings:
            sensor_.ReadSensorSettings();
            break;
        case kOpCalibrationLoop:
            loop_.Run();
            break;
        case kOpReadInternalSettings:
            services_.ReadInternalSettings();
            break;
        case kOpWriteInternalSettings:
            services_.WriteInternalSettings();
            break;
        case kOpReadIntlog:
            services_.ReadIntlog();
            break;
        case kOpTerminalCommand:
            services_.TerminalCommand();
            break;
        case kOpFactoryLoad:
            services_.FactoryCommand(SensorCmd::WMMC);
            break;
        case kOpFactorySave:
            services_.FactoryCommand(SensorCmd::CSMC);
            break;
        case kOpReadDevice:
            device_.ReadDevice();
            break;
        case kOpWriteDevice:
            device_.WriteDevice();
            break;
        case kOpPollMeasurements:
            polling_.Run();
            break;
        // A state that is no operation code leaves nothing to do, and the thread ends at once.
        default:
            break;
    }
}

void SensorModbusInterface::ResetWriteStatus() {
    {
        TCsLock lock(core_.dataLock);
        core_.data.writeStatus = {};
    }
    // Called after the lock is released, so that the notification does not run under it.
    OnWriteStatus();
}

void SensorModbusInterface::MarkWriteFailed(bool sensorItems, bool deviceItems) {
    {
        TCsLock lock(core_.dataLock);
        // Nothing reached the instrument: no clear was refused and no lock left open.
        const auto deviceFirst = core_.data.writeStatus.begin() + kSensorWriteItems;
        if (sensorItems) {
            std::fill(core_.data.writeStatus.begin(), deviceFirst, WriteStatus::Failed);
        }
        // The status list holds the sensor items first, then the device items up to
        // kJournalClearItem; entries from there on keep their status.
        if (deviceItems) {
            std::fill(deviceFirst, core_.data.writeStatus.begin() + kJournalClearItem,
                      WriteStatus::Failed);
        }
    }
    OnWriteStatus();
}

void SensorModbusInterface::AddLoopMeasurement(
    const SensorCalibrationLoopMeasurementsPoint& point) {
    core_.AddLoopMeasurement(point);
}

void SensorModbusInterface::ClearLoopMeasurements() {
    core_.ClearLoopMeasurements();
}

// Copies the newest points, oldest of them first, and returns how many there were. With 40 points
// stored, a count of 10 gives points 30 to 39 and a count of 100 gives all 40.
size_t SensorModbusInterface::CopyLoopMeasurements(
    size_t count, std::vector<SensorCalibrationLoopMeasurementsPoint>& destination) {
    destination.clear();
    TCsLock lock(core_.dataLock);
    const size_t copied = std::min(count, core_.data.loopMeasurements.size());
    destination.assign(core_.data.loopMeasurements.end() - static_cast<std::ptrdiff_t>(copied),
                       core_.data.loopMeasurements.end());
    return copied;
}

void SensorModbusInterface::SetAccessCodes(std::string device, std::string manufacturer,
                                           std::string calibration) {
    // The three codes change under one lock, so a reader that holds it does not see a mixture of
    // old and new.
    TCsLock lock(core_.dataLock);
    core_.devicePassword = std::move(device);
    core_.manufacturerPassword = std::move(manufacturer);
    core_.calibrationPassword = std::move(calibration);
}

// run false stops a running read of this journal.
bool SensorModbusInterface::StartReadJournal(int opCode, bool run) {
    if (!run) {
        // Stopping succeeds only for the journal being read now; a request for another one must
        // not end the current operation.
        if (core_.linkState != opCode) {
            return false;
        }
        StopWorker();
        return true;
    }
    const int state = core_.linkState;
    if (state != LinkError && state != Ready) {
        return false;
    }
    // The old records go and the start is announced before the worker runs, so this announcement
    // comes ahead of any the worker makes.
    journals_.ResetJournal(opCode, {});
    core_.linkState = opCode;
    journals_.AnnounceJournal(opCode);
    StartWorker();
    return true;
}

// The records of an earlier read go, so that they are not taken for this read's result.
void SensorModbusInterface::FailJournalStart(int opCode) {
    // The failed state is stored before it is announced, so that whoever reacts to the
    // announcement finds it.
    journals_.ResetJournal(opCode, {kJournalFailed, 0, 0});
    journals_.AnnounceJournal(opCode);
}

bool SensorModbusInterface::StartReadEventJournal(bool run) {
    return StartReadJournal(kOpReadEventJournal, run);
}

bool SensorModbusInterface::StartReadMeasurementJournal(bool run) {
    return StartReadJournal(kOpReadMeasurementJournal, run);
}

bool SensorModbusInterface::StartReadAverageJournal(bool run) {
    return StartReadJournal(kOpReadAverageJournal, run);
}

bool SensorModbusInterface::StartClearJournals(bool events, bool measurements, bool averages) {
    return StartOperation(kOpClearJournals, [&] {
        core_.data.journalClearFlags = {events, measurements, averages};
        // A clear starts with an empty write status, just as the sensor and device writes do.
        core_.data.writeStatus = {};
    });
}

void SensorModbusInterface::CopyEventJournal(SensorJournalContent& destination) {
    journals_.CopyEventJournal(destination);
}

// The filter is passed on to journals_ unchanged; the copy of the average journal has no such
// choice.
void SensorModbusInterface::CopyMeasurementJournal(SensorMeJournalContent& destination,
                                                   bool onlyExceedances) {
    journals_.CopyMeasurementJournal(destination, onlyExceedances);
}

void SensorModbusInterface::CopyAverageJournal(SensorMeJournalContent& destination) {
    journals_.CopyAverageJournal(destination);
}
