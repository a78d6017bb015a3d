/*
 * Runs the instrument operations one request at a time and reports them to the window as messages.
 * Most requests go through RunRequest, which checks the request against the current state, stops
 * what is running, connects, starts the operation and posts the state change. CheckCompletion
 * later returns the state to Idle once the link reports Ready or LinkError. The On... slots turn
 * notifications of the operations into messages. The calibration loop can also be changed while it
 * runs, and the sensor list is read directly in the call.
 */
#include "device/engine.h"

#include <algorithm>
#include <string>
#include <vector>

#include "device/write_outcome.h"
#include "resources/window_messages.h"

// Only the network link takes a configured unit address; on a serial line the instrument is asked
// for it later. The casts keep the low 8 bits of the unit and the low 16 of the port, so both must
// already be in range. An unknown link type gives false, which RunRequest handles like a failed
// connection.
bool Engine::Connect(bool reset) {
    switch (linkType) {
        case LinkType::Serial:
            return ConnectSerial(comPort, baudRate, reset);
        case LinkType::Network:
            return ConnectTcp(static_cast<uint8_t>(unitId), ipAddress,
                              static_cast<uint16_t>(tcpPort), reset);
        default:
            return false;
    }
}

// A write is not cut off: it ends after its item on the wire, with the instrument closed as
// at the end of every write, so that nothing is left open or written half.
void Engine::StopCurrent() {
    if (WritesInstrument(engineState)) {
        // Winding down makes the remaining items be skipped while the closing command and the lock
        // are still sent. The wait must come before StopWorker, because an aborted write ends
        // without sending the lock.
        WindDown();
        AwaitWorker();
    }
    engineState = EngineState::Idle;
    StopWorker();
}

// Returns whether the operation was started, not whether it succeeded. A refused request returns
// false before anything is touched: the running operation goes on, the failed callback is not
// called and no message is posted.
bool Engine::RunRequest(EngineRequest request, const std::function<bool()>& start,
                        const std::function<void()>& failed) {
    if (!RequestAccepted(request, engineState, IsLoopPointPending())) {
        return false;
    }
    const EngineRequestInfo info = RequestInfo(request);
    StopCurrent();
    engineState = info.state;
    if (Connect(info.resetOnConnect) && start()) {
        // StopCurrent posts nothing, so a request that replaces another is announced as Idle to
        // its own state, not from the state it replaced.
        PostEngineState(EngineState::Idle, info.state);
        return true;
    }
    // The callback runs before the message, so a receiver of the state change already finds the
    // failure recorded.
    if (failed) {
        failed();
    }
    engineState = EngineState::Idle;
    // This is the only state message of a request that could not start: a failed ReadDevice posts
    // its state to Idle with no Idle to its state before it.
    PostEngineState(info.state, EngineState::Idle);
    return false;
}

bool Engine::ReadSensor(int32_t channelNumber) {
    return RunRequest(EngineRequest::ReadSensor, [&] { return StartReadSensor(channelNumber); });
}

// A write that cannot start reports every requested item as failed.
bool Engine::WriteSensor(int32_t channelNumber, const SensorWriteSet& sensorValues,
                         const DeviceWriteSet& deviceValues) {
    pendingSensorValues = sensorValues;
    pendingDeviceValues = deviceValues;
    return RunRequest(
        EngineRequest::WriteSensor,
        [&] {
            // The reset must precede the start, since the worker sets item statuses as it goes and
            // a later reset could erase them.
            ResetWriteStatus();
            return StartWriteSensor(channelNumber, pendingSensorValues, pendingDeviceValues);
        },
        [this] {
            MarkWriteFailed(AnySensorItemEnabled(pendingSensorValues),
                            AnyDeviceItemEnabled(pendingDeviceValues));
        });
}

// A journal read that cannot start leaves its journal failed, without the records of an
// earlier read.
bool Engine::ReadEventJournal() {
    return RunRequest(
        EngineRequest::ReadEventJournal, [this] { return StartReadEventJournal(true); },
        [this] { FailJournalStart(kOpReadEventJournal); });
}

bool Engine::ReadMeasurementJournal() {
    return RunRequest(
        EngineRequest::ReadMeasurementJournal, [this] { return StartReadMeasurementJournal(true); },
        [this] { FailJournalStart(kOpReadMeasurementJournal); });
}

bool Engine::ReadAverageJournal() {
    return RunRequest(
        EngineRequest::ReadAverageJournal, [this] { return StartReadAverageJournal(true); },
        [this] { FailJournalStart(kOpReadAverageJournal); });
}

// Nothing to clear is no request.
bool Engine::ClearJournals(bool events, bool measurements, bool averages) {
    // Tested ahead of RunRequest, which would otherwise stop the running operation for nothing.
    if (!events && !measurements && !averages) {
        return false;
    }
    return RunRequest(EngineRequest::ClearJournals,
                      [&] { return StartClearJournals(events, measurements, averages); });
}

bool Engine::ReadSensorSettings(int32_t channelNumber) {
    return RunRequest(EngineRequest::ReadSensorSettings,
                      [&] { return StartReadSensorSettings(channelNumber); });
}

// A running loop takes new settings in place: no stop, no connect, no MSG_ENGINE_STATE.
bool Engine::SetCalibrationLoop(const LoopSettings& settings) {
    // Sampled before the settings are applied, because it decides both whether a loop is being
    // ended and whether new polling settings can go in without a restart.
    const bool running = engineState == EngineState::CalibrationLoop;
    if (!RequestsPolling(settings)) {
        // Settings that ask for no polling skip RunRequest, so they neither stop another request
        // nor open a connection.
        if (!StartCalibrationLoop(settings)) {
            return false;
        }
        // Only a running loop ends here; another request runs on to its own end.
        if (running) {
            engineState = EngineState::Idle;
            PostEngineState(EngineState::CalibrationLoop, EngineState::Idle);
        }
        // Cleared whether or not a loop was running, so no values of an earlier loop remain.
        ClearLoopMeasurements();
        return true;
    }
    if (running) {
        return StartCalibrationLoop(settings);
    }
    return RunRequest(EngineRequest::SetCalibrationLoop,
                      [&] { return StartCalibrationLoop(settings); });
}

bool Engine::ReadInternalSettings(int32_t parameterIndex) {
    return RunRequest(EngineRequest::ReadInternalSettings,
                      [&] { return StartReadInternalSettings(parameterIndex); });
}

// A calibration point for a loop running in cyclic mode goes into the loop.
bool Engine::WriteInternalSettings(const InternalWriteRequest& request) {
    // While the loop runs there are three outcomes. A point still pending refuses the write,
    // whatever its kind. In cyclic mode a first or second calibration point is handed to the loop,
    // which keeps running. Anything else, such as a first point with cyclicMode 0, falls through
    // to RunRequest, which stops the loop if it accepts the request.
    if (engineState == EngineState::CalibrationLoop) {
        if (IsLoopPointPending()) {
            return false;
        }
        const bool cyclic = Data()->loopSettings.cyclicMode != 0;
        if (cyclic && (request.kind == kFirstCalibrationPointKind ||
                       request.kind == kSecondCalibrationPointKind)) {
            return UpdateLoopPoint(request);
        }
    }
    return RunRequest(EngineRequest::WriteInternalSettings,
                      [&] { return StartWriteInternalSettings(request); });
}

bool Engine::StartIntlog() {
    return RunRequest(EngineRequest::StartIntlog, [this] { return StartReadIntlog(); });
}

bool Engine::SendTerminalCommand(int32_t channelNumber, const std::string& text) {
    return RunRequest(EngineRequest::SendTerminalCommand,
                      [&] { return StartTerminalCommand(channelNumber, text); });
}

bool Engine::FactoryLoad(int32_t channelNumber) {
    return RunRequest(EngineRequest::FactoryLoad, [&] { return StartFactoryLoad(channelNumber); });
}

bool Engine::FactorySave(int32_t channelNumber) {
    return RunRequest(EngineRequest::FactorySave, [&] { return StartFactorySave(channelNumber); });
}

bool Engine::ReadDevice() {
    return RunRequest(EngineRequest::ReadDevice, [this] { return StartReadDevice(); });
}

bool Engine::WriteDevice(const DeviceWriteSet& values) {
    pendingDeviceValues = values;
    return RunRequest(EngineRequest::WriteDevice,
                      [this] { return StartWriteDevice(pendingDeviceValues); });
}

bool Engine::StartMeasurements() {
    return RunRequest(EngineRequest::StartMeasurements, [this] { return StartPollMeasurements(); });
}

// Success and failure end a request with the same message, so the receiver has to look at the link
// state to tell them apart.
void Engine::CheckCompletion() {
    const int state = LinkStateNow();
    if (RequestRunning(engineState) && (state == LinkError || state == Ready)) {
        // The old state is kept because the message carries both ends of the change.
        const EngineState old = engineState;
        engineState = EngineState::Idle;
        PostEngineState(old, EngineState::Idle);
    }
}

// The exchange runs within this call, so the worker is stopped first to keep two users off the
// channel. It bypasses RunRequest: there is no acceptance check and no state message, and the
// result is that of the exchange itself.
bool Engine::ReadSensorList() {
    engineState = EngineState::Idle;
    StopWorker();
    if (!Connect(false)) {
        return false;
    }
    std::vector<std::string> names;  // asked for its side effect in the instrument only
    return Channel().ReadList(names, false);
}

// someWritten is set whatever the return value, so a caller that gets false can still tell a
// partial write from one that wrote nothing.
bool Engine::GetWriteOutcome(bool& someWritten) {
    const WriteOutcome outcome = OutcomeOf(Data()->writeStatus);
    someWritten = outcome.SomeWritten();
    return outcome.Success();
}

// The old state travels in the first parameter and the new one in the second; receivers depend on
// this order.
void Engine::PostEngineState(EngineState from, EngineState to) {
    Post(MSG_ENGINE_STATE, MessageParamOf(from), MessageParamOf(to));
}

void Engine::PostSlot(uint32_t message, intptr_t wParam) {
    Post(message, wParam, 0);
}

// The slot messages carry no values, only word that something changed; the receiver fetches the
// data itself.
void Engine::OnLinkState() {
    PostSlot(MSG_LINK_STATE);
}
void Engine::OnSensorData() {
    PostSlot(MSG_SENSOR_DATA);
}
void Engine::OnDeviceData() {
    PostSlot(MSG_DEVICE_DATA);
}
void Engine::OnWriteStatus() {
    PostSlot(MSG_WRITE_STATUS);
}
void Engine::OnEventJournalState() {
    PostSlot(MSG_EVENT_JOURNAL_STATE);
}
void Engine::OnEventJournalRecords() {
    PostSlot(MSG_EVENT_JOURNAL_RECORDS);
}
void Engine::OnMeasurementJournalState() {
    PostSlot(MSG_ME_JOURNAL_STATE);
}
void Engine::OnMeasurementJournalRecords() {
    PostSlot(MSG_ME_JOURNAL_RECORDS);
}
void Engine::OnAverageJournalState() {
    PostSlot(MSG_AV_JOURNAL_STATE);
}
void Engine::OnAverageJournalRecords() {
    PostSlot(MSG_AV_JOURNAL_RECORDS);
}
void Engine::OnMeasurements() {
    PostSlot(MSG_MEASUREMENTS);
}
// Here and in OnTerminal the count travels in wParam, unlike in the other slots.
void Engine::OnIntlog(int count) {
    PostSlot(MSG_INTLOG, count);
}
void Engine::OnTerminal(int count) {
    PostSlot(MSG_TERMINAL, count);
}
