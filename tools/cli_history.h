#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "commissioning/sensor_write_rules.h"
#include "device/device_data.h"
#include "device/loop_settings.h"
#include "device/sensor_data.h"
#include "history/history_records.h"
#include "history/history_writer.h"
#include "tools/cli_options.h"

class DeviceSession;
struct JournalRing;

// The history file of the command line: --history FILE, else the user's own; none with
// --no-history.
std::optional<std::filesystem::path> HistoryPath(const CliOptions& options);

// The client's records in the service history: the writes with the values read before them,
// the calibration steps and the journals read. Each record needs the instrument's serial
// number, so a command that has not read the device reads it first while the history is on.
class CliHistory {
public:
    explicit CliHistory(const CliOptions& options);

    // Reads the device when it has not been read, so that the instrument is known.
    void Identify(DeviceSession& session);
    // The sensor passport before a write, read for the record.
    SensorData SensorBefore(DeviceSession& session, int32_t channel);
    // Reads the device and the sensor before a calibration point (an internal-settings write
    // of that kind) is sent, for the record.
    void PrepareCalibration(DeviceSession& session, int32_t channel, int32_t kind);

    void RecordDeviceWrite(DeviceSession& session, const DeviceData& before,
                           const DeviceWriteSet& set, const WriteStatusTable& status);
    // A sensor write with the items of its channel in the instrument written with it.
    void RecordSensorWrite(DeviceSession& session, int32_t channel, const SensorData& before,
                           const commissioning::SensorWriteSets& sets,
                           const WriteStatusTable& status, const DeviceData& deviceBefore = {});
    void RecordInternalWrite(DeviceSession& session, int32_t channel,
                             const InternalWriteRequest& request, bool accepted);
    // A calibration point as calibrate watched it.
    void RecordCalibration(DeviceSession& session, const CalibrationRow& row);
    void ArchiveJournal(DeviceSession& session, HistoryJournal journal, const JournalRing& ring);

    // Notes the instrument as seen when the command came to know it.
    void See(DeviceSession& session);

    // The command's JSON object with "history" added when the history is off (why) or
    // journal records were archived (how many were new); waits until everything is written.
    std::string Finish(std::string json);

private:
    std::optional<InstrumentSeen> Instrument(DeviceSession& session);

    bool on_;
    std::string link_;
    std::string source_;
    HistoryWriter writer_;
    std::optional<InstrumentSeen> instrument_;
    std::optional<int64_t> archived_;
    SensorData sensorBefore_;
};
