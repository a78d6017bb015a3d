#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/calibration_record.h"
#include "history/point_witness.h"
#include "history/reference_gas.h"

enum class CliCommand {
    ReadDevice,
    WriteDevice,
    Poll,
    ProfileShow,
    ProfileCheck,
    ReadSensor,
    WriteSensor,
    ReadJournal,
    ClearJournals,
    Terminal,
    ReadInternal,
    WriteInternal,
    Loop,
    HeaterLog,
    SaveProfile,
    ApplyProfile,
    Fleet,
    History,
    CalibrationRecord,
    Calibrate,
};

// calibrate: the point and its reference value as the sensor takes it, the reference gas as
// the calibration page asks for it, and how the reading is watched around the point.
struct CalibrateOptions {
    std::string point;  // c1, c2, v1, v2, s1, s2 or temp
    std::string value;
    ReferenceGas reference;
    // Send the point even when the reference is doubtful; the warnings go into the history.
    bool acceptReferenceWarnings = false;
    double tolerancePercent = kDefaultTolerancePercent;  // of the range, for the value check
    int32_t waitStableSeconds = 120;  // at most, for the reading as found to settle
    int32_t periodMs = 1000;          // of the calibration loop
    WitnessLimits limits;
};

// The command line of tarvik-cli.
struct CliOptions {
    CliCommand command = CliCommand::ReadDevice;
    // The link: a serial device path, or an IPv4 address and port.
    std::optional<std::string> serialPath;
    int32_t baud = 9600;
    std::optional<uint32_t> tcpAddress;  // host byte order
    uint16_t tcpPort = 0;
    int32_t unit = 1;  // TCP only: on a serial line the instrument tells its address
    std::optional<std::string> tracePath;
    std::optional<std::string> deviceCode;  // the built-in device code when not given
    std::optional<std::string> deviceCodeFile;
    int readPauseMs = 100;
    int attemptPauseMs = 500;
    int turnaroundMs = 0;     // --turnaround: silence before each request on a serial line
    bool fastPacing = false;  // --pacing fast: each answer taken as soon as it is whole
    int cycleMs = 1000;
    std::vector<std::string> assignments;  // write-device and write-sensor KEY=VALUE
    int pollCycles = 0;                    // 0: until SIGINT or SIGTERM
    bool pollJsonl = false;
    std::optional<std::string> prometheusPath;
    std::string profileFile;
    // The sensor and journal commands: channel 0..7, journal, index or kind, and texts.
    int32_t sensorChannel = 0;
    int32_t sensorNumber = 0;
    std::vector<std::string> sensorTexts;
    // read-journal: the CSV file to write, whether a part of the journal may replace an
    // existing file, and measurements that exceeded a threshold only.
    std::optional<std::string> csvPath;
    bool partialCsv = false;
    bool onlyExceedances = false;
    int32_t loopPeriodMs = 1000;
    int32_t loopPoints = 0;
    // save-profile and apply-profile: the channels 0..7 (all the instrument has when none),
    // and how the profile is applied.
    std::vector<int32_t> profileChannels;
    bool dryRun = false;
    bool allItems = false;
    bool withLink = false;  // apply-profile copies the unit address and the link speed
    std::optional<int64_t> serialFrom;
    std::optional<std::string> reportPath;
    // fleet: the targets file, the parallel links, and the command run on each target.
    std::string targetsFile;
    int32_t jobs = 4;
    std::vector<std::string> fleetCommand;
    // The service history: its file (the user's own when not given) or none at all, and the
    // history command's list (instruments, changes, calibrations or journal), instrument and
    // first day.
    std::optional<std::string> historyPath;
    bool noHistory = false;
    std::string historyList;
    std::optional<std::string> historySerial;
    std::optional<int64_t> historySince;
    // calibration-record: the channel 1..8, the PDF file and the tolerance in % of range.
    std::optional<int32_t> recordChannel;
    std::optional<std::string> pdfPath;
    double tolerancePercent = kDefaultTolerancePercent;
    CalibrateOptions calibrate;
    bool help = false;
};

struct CliOptionsResult {
    CliOptions options;
    std::string error;  // empty when the command line was understood
};

CliOptionsResult ParseCliOptions(const std::vector<std::string>& args);

// The environment variable that may hold the device code: unlike an argument, it is not
// shown to every user of the machine in the process list.
inline constexpr const char* kDeviceCodeVariable = "TARVIK_DEVICE_CODE";
// Takes the device code from --device-code, else from the first line of --device-code-file,
// else from the variable's value (environment, null when unset); the built-in one stays when
// none gives one. The error is empty when the code could be taken.
std::string TakeDeviceCode(CliOptions& options, const char* environment);
// The command and its operands, from the command's name on; the error is empty when they
// were understood.
std::string ParseCliCommand(const std::vector<std::string>& words, CliOptions& options);
std::string CliUsage();
