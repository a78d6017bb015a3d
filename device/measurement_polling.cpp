// PollMeasurements: the identification and configuration once, then the measurement
// registers every cycle, each cycle adding one point to the measurement history.
#include "device/measurement_polling.h"
#include "device/raw_bytes.h"

// Without channels there is nothing to ask, and the (empty) status counts as read.
bool MeasurementPolling::ReadChannelStatus() {
    const size_t count = ChannelCount(core_.data.deviceData.deviceBlock);
    if (count == 0) {
        return core_.Request(
            true, [] { return true; }, [this](bool) { core_.data.deviceData.statusValid = true; });
    }
    return core_.ReadRegisters(
        true, reg::kChannelStatus, reg::kChannelStatusCount, [this, count](const uint8_t* data) {
            // Null means that no registers arrived; the status bytes and their flag then keep what
            // they had.
            if (data) {
                std::copy_n(data, count, core_.data.deviceData.channelStatus.begin());
                core_.data.deviceData.statusValid = true;
            }
        });
}

bool MeasurementPolling::ReadChannelValues() {
    const size_t count = ChannelCount(core_.data.deviceData.deviceBlock);
    if (count == 0) {
        return core_.Request(
            true, [] { return true; }, [this](bool) { core_.data.deviceData.valuesValid = true; });
    }
    // A value is a float in two registers, so three channels ask for 6 registers and get 12 bytes.
    return core_.ReadRegisters(
        true, reg::kChannelValues, static_cast<uint16_t>(2 * count),
        [this, count](const uint8_t* data) {
            if (!data) {
                return;
            }
            for (size_t n = 0; n < count; ++n) {
                // Value n starts at byte 4 * n, so channel 2 takes bytes 8 to 11; the span's
                // length of 4 * count covers the last value exactly.
                core_.data.deviceData.channelValues[n] = LoadLeFloat({data, 4 * count}, 4 * n);
            }
            core_.data.deviceData.valuesValid = true;
        });
}

// The pause between cycles; a stop during it ends the operation at once.
bool MeasurementPolling::WaitCycle() {
    // WaitFor returns true when a stop was requested, not when the time has run out. Ready lets
    // the next Start call be accepted.
    if (core_.stopEvent.WaitFor(core_.timing.pollWait)) {
        core_.linkState = Ready;
        return false;
    }
    return true;
}

void MeasurementPolling::AddPollPoint() {
    {
        TCsLock lock(core_.dataLock);
        const SensorCalibrationLoopMeasurementsPoint point = BuildPollPoint(core_.data.deviceData);
        if (HasAnyValue(point)) {
            core_.AddLoopMeasurement(point);
        } else {
            core_.data.loopMeasurements.clear();  // the graphs restart after a gap
        }
    }
    // Notified after the lock is released, so that this call does not hold the data lock while
    // handlers run.
    core_.Notify(&EngineSlots::OnMeasurements);
}

void MeasurementPolling::Run() {
    core_.ClearLoopMeasurements();
    if (!device_.ReadUnitAddress(true)) {
        return;
    }
    // The chain stops at the first read that fails, and Run then ends before any measurement is
    // polled.
    const bool identified = device_.ReadVersionText() && device_.ReadVersionNumber(false) &&
                            device_.ReadVerificationDate() && device_.ReadSerialNumber() &&
                            device_.ReadDeviceBlock() && device_.ReadAllChannelBlocks() &&
                            device_.ReadJournalDescriptors(false);
    if (!identified || !WaitCycle()) {
        return;
    }
    for (;;) {
        // A point is added only after all four reads succeed; a failure ends the polling without a
        // point for the incomplete cycle.
        const bool read = device_.ReadEnvironment(true) && ReadChannelStatus() &&
                          ReadChannelValues() && device_.ReadClockRegister(true);
        if (!read) {
            return;
        }
        AddPollPoint();
        if (!WaitCycle()) {
            return;
        }
    }
}
