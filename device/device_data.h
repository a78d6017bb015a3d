#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "modbus/register_map.h"

// What was read from the instrument's registers. A valid flag is set when its value was
// read or written during the current connection; a cleared value keeps no stale data.
struct DeviceData {
    uint32_t unitAddressValue = 0;
    bool unitAddressValid = false;
    uint32_t clock = 0;        // instrument seconds, see instrument_clock.h
    uint32_t clockReadAt = 0;  // workstation seconds when clock was read or written
    bool clockValid = false;
    uint32_t verificationDate = 0;
    bool verificationDateValid = false;
    std::string versionText;
    bool versionTextValid = false;
    uint32_t versionNumber = 0;
    bool versionNumberValid = false;
    std::string serialNumber;
    bool serialNumberValid = false;
    RawBlock deviceBlock{};
    bool deviceBlockValid = false;
    std::array<RawBlock, kMaxChannels> channelBlocks{};
    std::array<bool, kMaxChannels> channelValid{};
    std::array<uint32_t, kJournalDescriptorWords> journalDescriptors{};
    bool journalDescriptorsValid = false;

    // Live measurements.
    float chamberTemperature = 0;
    float chamberHumidity = 0;
    uint32_t batteryState = 0;
    uint32_t batteryCharge = 0;
    uint32_t batteryVoltage = 0;
    int32_t batteryTemperature1 = 0;  // tenths of a degree
    int32_t batteryTemperature2 = 0;
    bool environmentValid = false;
    std::array<uint8_t, kMaxChannels> channelStatus{};
    bool statusValid = false;
    std::array<float, kMaxChannels> channelValues{};
    bool valuesValid = false;
};

// Word i of the device parameter block.
uint32_t DeviceBlockWord(const RawBlock& block, size_t word);
// The channel count of a device block, never more than the channel blocks we hold.
size_t ChannelCount(const RawBlock& block);

// Device and channel values queued for writing; only enabled items are written.
struct DeviceWriteSet {
    uint32_t newUnitAddress = 0;
    bool writeUnitAddress = false;
    bool setClock = false;  // the value is the workstation's clock at write time
    uint32_t verificationDate = 0;
    bool writeVerificationDate = false;
    std::string serialNumber;
    bool writeSerialNumber = false;
    RawBlock deviceBlock{};
    bool writeDeviceBlock = false;
    std::array<RawBlock, kMaxChannels> channelBlocks{};
    std::array<bool, kMaxChannels> writeChannel{};
    bool clearJournals = false;
};

// The outcome of each writable item.
enum class WriteStatus : int32_t { NotAttempted = 0, Written = 1, Failed = 2 };

inline constexpr size_t kSensorWriteItems = 9;  // items 0..8
inline constexpr size_t kWriteItemCount = 27;   // device items 9..26
enum WriteItem : size_t {
    kUnitAddressItem = kSensorWriteItems,
    kClockItem,
    kVerificationDateItem,
    kSerialNumberItem,
    kDeviceBlockItem,
    kFirstChannelItem,  // + channel
    // How a write closed: the journal clear asked for with it, and the lock after it.
    kJournalClearItem = kFirstChannelItem + kMaxChannels,
    kLockItem,
};

using WriteStatusTable = std::array<WriteStatus, kWriteItemCount>;

// The status items of the enabled device items, in write order.
std::vector<size_t> EnabledDeviceItems(const DeviceWriteSet& set);
// Whether any device item, the journal clear included, is enabled.
bool AnyDeviceItemEnabled(const DeviceWriteSet& set);
// Whether any item other than the channel blocks is enabled.
bool AnyInstrumentItemEnabled(const DeviceWriteSet& set);
