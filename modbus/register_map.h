#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The instrument's Modbus register map: start registers and register counts. Blocks marked
// "record-addressed" select a whole record by their register address.
namespace reg {

inline constexpr uint16_t kClock = 0x0800;  // 2 registers, seconds, low register first
inline constexpr uint16_t kClockCount = 2;
inline constexpr uint16_t kWriteLock = 0x090E;  // unlock/lock with the code
inline constexpr uint16_t kWriteLockCount = 5;
inline constexpr uint16_t kChannelBlock = 0x1000;  // + channel, record-addressed
inline constexpr uint16_t kChannelBlockCount = 32;
inline constexpr uint16_t kChannelStatus = 0x1200;  // one status byte per channel
inline constexpr uint16_t kChannelStatusCount = 4;
inline constexpr uint16_t kChannelValues = 0x1280;  // one float (2 registers) per channel
inline constexpr uint16_t kEnvironment = 0x1300;    // chamber climate and battery
inline constexpr uint16_t kEnvironmentCount = 11;
inline constexpr uint16_t kDeviceBlock = 0x1400;
inline constexpr uint16_t kDeviceBlockCount = 32;
inline constexpr uint16_t kUnitAddress = 0x2007;  // function 6 only
inline constexpr uint16_t kUnitAddressCount = 1;
inline constexpr uint16_t kVersionNumber = 0x3114;
inline constexpr uint16_t kVersionNumberCount = 2;
inline constexpr uint16_t kVersionText = 0x3116;
inline constexpr uint16_t kVersionTextCount = 8;
inline constexpr uint16_t kVerificationDate = 0x3118;  // seconds, low register first
inline constexpr uint16_t kVerificationDateCount = 2;
inline constexpr uint16_t kSerialNumber = 0x311C;
inline constexpr uint16_t kSerialNumberCount = 4;
inline constexpr uint16_t kCommand = 0x3202;  // {command, argument}, little-endian words
inline constexpr uint16_t kCommandCount = 2;
inline constexpr uint16_t kJournalDescriptors = 0x4000;
inline constexpr uint16_t kJournalDescriptorsShortCount = 6;
inline constexpr uint16_t kJournalDescriptorsLongCount = 18;
inline constexpr uint16_t kJournalPage = 0x4002;
inline constexpr uint16_t kEventRecords = 0x4004;        // record-addressed, 8 registers each
inline constexpr uint16_t kMeasurementRecords = 0x7004;  // record-addressed, 16 registers each
inline constexpr uint16_t kAverageRecords = 0xB004;      // record-addressed, 16 registers each

}  // namespace reg

inline constexpr size_t kMaxChannels = 8;
inline constexpr size_t kBlockBytes = 64;  // device block and each channel block
// The device parameter block and each channel block, as the bytes travel.
using RawBlock = std::array<uint8_t, kBlockBytes>;

inline constexpr size_t kVersionTextBytes = 16;
inline constexpr size_t kSerialNumberBytes = 8;
inline constexpr size_t kEnvironmentBytes = 22;
inline constexpr size_t kJournalDescriptorWords = 9;

// Versions above this one page their journals and have long journal descriptors.
inline constexpr uint32_t kExtendedJournalVersion = 0x20000;

// Words of the device parameter block (32-bit little-endian each).
enum DeviceWord : size_t {
    kChannelCountWord = 0,
    kAutoCalibrationWord,
    kMeasurementTypeWord,
    kStandardPeriodWord,
    kEconomyPeriodWord,
    kSavePeriodWord,
    kAveragingWord,
    kAlertBitsWord,
    kSleepDelayWord,
    kBrightnessWord,
    kLowChargeBrightnessWord,
    kUnitAddressWord,  // its first byte, byte 44 of the block, is the unit address
    kBaudRateWord,
    kLowBatteryWord,
    kMaintenancePeriodWord,
    kMaintenanceDateWord,
    kDeviceWordCount
};
inline constexpr size_t kUnitAddressByte = 4 * kUnitAddressWord;

// Byte offsets in a channel block.
namespace channel_block {
inline constexpr size_t kAnalyte = 0;
inline constexpr size_t kUnits = 1;
inline constexpr size_t kDisplayUnits = 2;
inline constexpr size_t kSensorType = 3;
inline constexpr size_t kPolling = 4;
inline constexpr size_t kAutoCalibration = 5;
inline constexpr size_t kPollType = 6;
inline constexpr size_t kMarker = 7;  // written as 255
inline constexpr size_t kSerial = 8;  // 8 characters
inline constexpr size_t kCalibrationDate = 16;
inline constexpr size_t kLowerLimit = 20;
inline constexpr size_t kUpperLimit = 24;
inline constexpr size_t kUpperThreshold1 = 28;
inline constexpr size_t kUpperThreshold2 = 32;
inline constexpr size_t kLowerThreshold1 = 36;
inline constexpr size_t kLowerThreshold2 = 40;
inline constexpr size_t kReserved = 44;  // five words written as all ones
}  // namespace channel_block

// Byte offsets in the environment and battery block.
namespace environment {
inline constexpr size_t kChamberTemperature = 0;
inline constexpr size_t kChamberHumidity = 4;
inline constexpr size_t kBatteryState = 8;
inline constexpr size_t kBatteryCharge = 9;
inline constexpr size_t kBatteryVoltage = 10;
inline constexpr size_t kBatteryTemperature1 = 14;
inline constexpr size_t kBatteryTemperature2 = 18;
}  // namespace environment

// Bits of a channel status byte.
namespace channel_status {
inline constexpr uint8_t kOff = 0x01;
inline constexpr uint8_t kFaulty = 0x02;
inline constexpr uint8_t kThresholdExceeded = 0x04;
inline constexpr uint8_t kLowerThreshold = 0x08;
inline constexpr uint8_t kThreshold2 = 0x10;
}  // namespace channel_status

// The command register: command 5 clears the journals given by the argument mask; while the
// instrument works on it, the argument reads back with high byte 1.
namespace command {
inline constexpr uint16_t kClearJournals = 5;
inline constexpr uint16_t kEventsMask = 0x01;
inline constexpr uint16_t kMeasurementsMask = 0x02;
inline constexpr uint16_t kAveragesMask = 0x04;
inline constexpr uint16_t kAllJournalsMask = kEventsMask | kMeasurementsMask | kAveragesMask;
inline constexpr uint16_t kBusyFlag = 0x0100;
}  // namespace command
