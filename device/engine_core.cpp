#include "device/engine_core.h"

#include <utility>

EngineCore::EngineCore(EngineSlots& slots) : slots_(slots) {
    // Repetitions inside the master (busy answers) end as soon as a stop is asked for.
    channel.SetStopPredicate([this] { return stopEvent.IsSet() && !ignoreStop; });
}

// A request begins by testing the stop event without waiting; an abort ends the body
// without notification.
bool EngineCore::Aborted() {
    if (!stopEvent.IsSet()) {
        return false;
    }
    linkState = Ready;
    return true;
}

// An exchange cut short by a stop is no link failure: the operation ends as aborted.
bool EngineCore::FailLink() {
    if (Aborted()) {
        return false;
    }
    linkState = LinkError;
    if (holdFailure_) {
        failureHeld_ = true;
    } else {
        slots_.OnLinkState();
    }
    return false;
}

// A stop that came while settling makes the failure an abort, which is not announced.
bool EngineCore::SettleBeforeFailure(const Exchange& steps,
                                     const std::function<void(bool ok)>& settle) {
    holdFailure_ = true;
    const bool ok = steps();
    holdFailure_ = false;
    settle(ok);
    if (std::exchange(failureHeld_, false) && linkState == LinkError) {
        slots_.OnLinkState();
    }
    return ok;
}

void EngineCore::Finish() {
    linkState = Ready;
    slots_.OnLinkState();
}

bool EngineCore::Request(bool strict, const Exchange& exchange, const Store& store, Slot slot) {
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
    Notify(slot);
    return ok || !strict ? true : FailLink();
}

bool EngineCore::ReadRegisters(bool strict, uint16_t start, uint16_t count,
                               const std::function<void(const uint8_t* data)>& store, bool retry) {
    const uint8_t* words = nullptr;
    return Request(
        strict,
        [&] {
            int32_t length = 0;
            const ModbusStatus status =
                channel.Transact(unitAddress, modbus::kReadInputRegisters, start, count, words,
                                 length, strict || retry);
            return status == ModbusStatus::Success && length == 2 * count;
        },
        [&](bool ok) { store(ok ? words : nullptr); });
}

void EngineCore::AddLoopMeasurement(const SensorCalibrationLoopMeasurementsPoint& point) {
    TCsLock lock(dataLock);
    data.loopMeasurements.push_back(point);
    data.loopMeasurements.back().timeMs = LoopClockMs();
    while (data.loopMeasurements.size() > kMaxLoopPoints) {
        data.loopMeasurements.pop_front();
    }
}

void EngineCore::ClearLoopMeasurements() {
    {
        TCsLock lock(dataLock);
        data.loopMeasurements.clear();
    }
    slots_.OnMeasurements();
}
