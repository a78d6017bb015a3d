#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device/device_data.h"
#include "device/journal_ring.h"
#include "device/loop_measurements.h"
#include "device/loop_settings.h"
#include "device/sensor_data.h"

// What the device interface read and what is queued for writing: shared by the worker and
// the views, and reached only while the interface's data lock is held.
struct EngineData {
    // The channel of the last sensor request.
    int32_t channelIndex = 0;
    DeviceData deviceData;
    DeviceWriteSet deviceWriteValues;
    WriteStatusTable writeStatus{};
    SensorCalibrationLoopMeasurements loopMeasurements;
    SensorData sensorData;
    SensorWriteSet sensorWriteValues;
    JournalRing eventRing{kEventRecordBytes};
    JournalRing measurementRing{kMeasurementRecordBytes};
    JournalRing averageRing{kMeasurementRecordBytes};
    std::array<bool, 3> journalClearFlags{};  // events, measurements, averages
    std::array<uint8_t, 4> commandRegister{};
    LoopSettings loopSettings;
    // Why the loop file asked for could not be opened, or why a write to it failed (an
    // errno; 0 when it was opened): the loop then runs without it.
    int loopFileError = 0;
    // The loop file was open and a write failed: the file was closed and writeFile cleared.
    bool loopFileStopped = false;
    InternalWriteRequest loopPoint;
    InternalWriteRequest lostLoopPoint;
    InternalWriteRequest internalRequest;
    // Whether the sensor took every value of the last internal-settings write: the
    // operation finishes also when the sensor refuses.
    bool internalWriteAccepted = false;
    int32_t internalParamIndex = 0;
    std::array<std::string, kExtraValueCount> extraNames;
    std::array<std::string, kExtraValueCount> extraValues;
    SensorIntlog intlog;
    // The channel whose sensor recorded intlog: another sensor's settings read empties it.
    int32_t intlogChannel = -1;
    // Whether the sensor accepted the last command that fills no entry (the heater-log start,
    // the channel selection, the factory commands).
    bool commandAccepted = false;
    SensorTerminalLog terminalLog;
    std::string terminalText;
};
