#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "device/device_data.h"
#include "device/engine_core.h"
#include "modbus/register_map.h"

// The instrument's own registers: the reads and writes of the device data, the clock, the
// unit address, the unlock and lock around writes, the command register, and the
// operations ReadDevice and WriteDevice. The other operations reach the instrument through it.
class DeviceOperations {
public:
    explicit DeviceOperations(EngineCore& core) : core_(core) {}
    DeviceOperations(const DeviceOperations&) = delete;
    DeviceOperations& operator=(const DeviceOperations&) = delete;

    // Operation bodies.
    void ReadDevice();
    void WriteDevice();

    std::string DeviceCode();

    bool ReadUnitAddress(bool strict);
    bool ReadVersionText();
    bool ReadVersionNumber(bool strict);
    bool ReadClockRegister(bool strict);
    bool ReadVerificationDate();
    bool ReadSerialNumber();
    bool ReadDeviceBlock();
    bool ReadChannelBlock(size_t n);
    bool ReadAllChannelBlocks();
    bool ReadJournalDescriptors(bool strict);
    // The chamber climate and the battery.
    bool ReadEnvironment(bool strict);
    // A refused unlock ends the operation with LinkError; the enabled items of failItems are
    // marked failed before that is announced.
    bool UnlockDevice(const DeviceWriteSet* failItems = nullptr);
    bool WriteCommandRegister(bool strict, uint16_t mask);
    void LockDevice(bool stopped);
    bool WriteDeviceHalf(const DeviceWriteSet& values, bool failItemsOnRefusal);
    void InvalidateWrittenDeviceValues(const DeviceWriteSet& values);

private:
    using Slot = EngineCore::Slot;

    bool WriteItem(size_t item, const std::function<bool(const DeviceWriteSet&)>& enabled,
                   const std::function<bool(const DeviceWriteSet&)>& exchange,
                   const std::function<void(const DeviceWriteSet&, bool ok)>& store, Slot slot);
    void TakeUnitAddress(uint8_t address);
    bool WriteUnitAddressItem();
    bool WriteClockItem();
    bool WriteVerificationDateItem();
    bool WriteSerialNumberItem();
    bool WriteDeviceBlockItem();
    bool WriteChannelItem(size_t n);
    bool WriteAllChannelItems();
    bool WriteChannelBlock(size_t n, const RawBlock& block);
    bool WriteDeviceItems(const DeviceWriteSet& values, bool failItemsOnRefusal);
    bool SendClearCommand(bool strict, uint16_t mask);
    bool WriteClosingCommand(bool clearJournals);
    void SetClosingStatus(size_t item, bool ok);
    void FailUnattemptedItems(const DeviceWriteSet& values);

    EngineCore& core_;
};
