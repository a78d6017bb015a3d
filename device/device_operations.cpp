// The instrument register requests and the operations ReadDevice and WriteDevice.
#include <ctime>

#include "device/device_operations.h"
#include "device/instrument_clock.h"
#include "device/raw_bytes.h"
#include "modbus/register_layout.h"

// On TCP the unit address is the configured one; on a serial line the instrument tells it.
bool DeviceOperations::ReadUnitAddress(bool strict) {
    if (!core_.serialLink) {
        {
            TCsLock lock(core_.dataLock);
            core_.unitAddressKnown = true;
            core_.data.deviceData.unitAddressValue = core_.unitAddress;
            core_.data.deviceData.unitAddressValid = true;
        }
        core_.Notify(&EngineSlots::OnDeviceData);
        return true;
    }
    uint8_t address = 0;
    return core_.Request(
        strict, [&] { return core_.channel.ReadNumber(SensorCmd::RRID, address, strict); },
        [&](bool ok) {
            core_.unitAddress = ok ? address : core_.unitAddress;
            core_.unitAddressKnown = ok;
            core_.data.deviceData.unitAddressValue = ok ? address : 0;
            core_.data.deviceData.unitAddressValid = ok;
        });
}

bool DeviceOperations::ReadVersionText() {
    std::string text;
    return core_.Request(
        false, [&] { return core_.channel.ReadText3116(core_.unitAddress, text, false); },
        [&](bool ok) {
            core_.data.deviceData.versionText = ok ? text : std::string();
            core_.data.deviceData.versionTextValid = ok;
        });
}

// The version decides how the journal descriptors read, so it has the link's attempts even
// where its failure does not end the operation.
bool DeviceOperations::ReadVersionNumber(bool strict) {
    return core_.ReadRegisters(
        strict, reg::kVersionNumber, reg::kVersionNumberCount,
        [this](const uint8_t* data) {
            core_.data.deviceData.versionNumber = data ? LoadLe32({data, 4}, 0) : 0;
            core_.data.deviceData.versionNumberValid = data != nullptr;
        },
        true);
}

bool DeviceOperations::ReadClockRegister(bool strict) {
    uint32_t seconds = 0;
    return core_.Request(
        strict, [&] { return core_.channel.ReadDateTime(core_.unitAddress, seconds, strict); },
        [&](bool ok) {
            core_.data.deviceData.clock = ok ? seconds : 0;
            core_.data.deviceData.clockReadAt = ok ? WorkstationSeconds() : 0;
            core_.data.deviceData.clockValid = ok;
        });
}

bool DeviceOperations::ReadVerificationDate() {
    uint32_t seconds = 0;
    return core_.Request(
        false, [&] { return core_.channel.ReadLong3118(core_.unitAddress, seconds, false); },
        [&](bool ok) {
            core_.data.deviceData.verificationDate = ok ? seconds : 0;
            core_.data.deviceData.verificationDateValid = ok;
        });
}

bool DeviceOperations::ReadSerialNumber() {
    return core_.ReadRegisters(
        false, reg::kSerialNumber, reg::kSerialNumberCount, [this](const uint8_t* data) {
            core_.data.deviceData.serialNumber =
                data ? register_layout::TextFromRegisters(data, kSerialNumberBytes) : std::string();
            core_.data.deviceData.serialNumberValid = data != nullptr;
        });
}

bool DeviceOperations::ReadDeviceBlock() {
    RawBlock block{};
    return core_.Request(
        false, [&] { return core_.channel.ReadBlock1400(core_.unitAddress, block, false); },
        [&](bool ok) {
            core_.data.deviceData.deviceBlock = ok ? block : RawBlock{};
            core_.data.deviceData.deviceBlockValid = ok;
        });
}

bool DeviceOperations::ReadChannelBlock(size_t n) {
    return core_.ReadRegisters(false, static_cast<uint16_t>(reg::kChannelBlock + n),
                               reg::kChannelBlockCount, [this, n](const uint8_t* data) {
                                   RawBlock& block = core_.data.deviceData.channelBlocks[n];
                                   block = {};
                                   if (data) {
                                       std::copy_n(data, kBlockBytes, block.begin());
                                   }
                                   core_.data.deviceData.channelValid[n] = data != nullptr;
                               });
}

bool DeviceOperations::ReadEnvironment(bool strict) {
    namespace env = environment;
    return core_.ReadRegisters(
        strict, reg::kEnvironment, reg::kEnvironmentCount, [this](const uint8_t* data) {
            if (!data) {
                return;  // the last values stay with their flag
            }
            const std::span<const uint8_t> bytes(data, kEnvironmentBytes);
            DeviceData& d = core_.data.deviceData;
            d.chamberTemperature = LoadLeFloat(bytes, env::kChamberTemperature);
            d.chamberHumidity = LoadLeFloat(bytes, env::kChamberHumidity);
            d.batteryState = bytes[env::kBatteryState];
            d.batteryCharge = bytes[env::kBatteryCharge];
            d.batteryVoltage = LoadLe32(bytes, env::kBatteryVoltage);
            d.batteryTemperature1 =
                static_cast<int32_t>(LoadLe32(bytes, env::kBatteryTemperature1));
            d.batteryTemperature2 =
                static_cast<int32_t>(LoadLe32(bytes, env::kBatteryTemperature2));
            d.environmentValid = true;
        });
}

bool DeviceOperations::ReadAllChannelBlocks() {
    // Only the worker writes the device block while it runs.
    const size_t count = ChannelCount(core_.data.deviceData.deviceBlock);
    for (size_t n = 0; n < count; ++n) {
        if (!ReadChannelBlock(n)) {
            return false;
        }
    }
    return true;
}

// Long descriptors (nine 32-bit words) above the extended version, else six 16-bit words
// with the capacities the older firmware fixes. The words come from the wire and size the
// local rings, so words that describe no ring the tool can hold count as a failed read.
// Without a version read their format is unknown: read in the wrong one they would give
// made-up counts, so they stay not read.
bool DeviceOperations::ReadJournalDescriptors(bool strict) {
    constexpr uint32_t kShortCapacities[] = {576, 16000, 64};
    const bool extended = core_.data.deviceData.versionNumberValid &&
                          core_.data.deviceData.versionNumber > kExtendedJournalVersion;
    std::array<uint8_t, 36> bytes{};
    std::array<uint32_t, kJournalDescriptorWords> words{};
    // Each journal's words are judged where that journal is read, so that one damaged
    // descriptor does not keep the other two journals from being read.
    const auto decode = [&] {
        for (size_t journal = 0; journal < 3; ++journal) {
            for (size_t w = 0; w < 3; ++w) {
                words[3 * journal + w] = extended ? LoadLe32(bytes, 4 * (3 * journal + w))
                                         : w < 2  ? LoadLe16(bytes, 2 * (2 * journal + w))
                                                  : kShortCapacities[journal];
            }
        }
    };
    const bool versionKnown = core_.data.deviceData.versionNumberValid;
    return core_.Request(
        strict,
        [&] {
            if (!versionKnown) {
                return false;
            }
            const bool read =
                extended ? core_.channel.ReadBlock4000Long(core_.unitAddress, bytes, strict)
                         : core_.channel.ReadBlock4000Short(core_.unitAddress,
                                                            std::span(bytes).first<12>(), strict);
            if (read) {
                decode();
            }
            return read;
        },
        [&](bool ok) {
            core_.data.deviceData.journalDescriptors = ok ? words : decltype(words){};
            core_.data.deviceData.journalDescriptorsValid = ok;
        });
}

void DeviceOperations::ReadDevice() {
    if (!ReadUnitAddress(true)) {
        return;
    }
    if (core_.unitAddressKnown) {
        const bool done = ReadVersionText() && ReadVersionNumber(false) &&
                          ReadClockRegister(false) && ReadVerificationDate() &&
                          ReadSerialNumber() && ReadDeviceBlock() && ReadJournalDescriptors(false);
        if (!done) {
            return;
        }
    }
    core_.Finish();
}

// An item write: skipped when disabled, its status set from the exchange, and the data
// notification before the status one on success, after it on failure.
bool DeviceOperations::WriteItem(size_t item,
                                 const std::function<bool(const DeviceWriteSet&)>& enabled,
                                 const std::function<bool(const DeviceWriteSet&)>& exchange,
                                 const std::function<void(const DeviceWriteSet&, bool ok)>& store,
                                 Slot slot) {
    if (core_.Aborted()) {
        return false;
    }
    if (core_.windDown) {
        return true;  // left unwritten: the write closes without it
    }
    DeviceWriteSet values;
    {
        TCsLock lock(core_.dataLock);
        if (!enabled(core_.data.deviceWriteValues)) {
            return true;
        }
        values = core_.data.deviceWriteValues;
    }
    const bool ok = exchange(values);
    {
        TCsLock lock(core_.dataLock);
        store(values, ok);
        core_.data.writeStatus[item] = ok ? WriteStatus::Written : WriteStatus::Failed;
    }
    if (ok) {
        core_.Notify(slot);
        core_.Notify(&EngineSlots::OnWriteStatus);
    } else {
        core_.Notify(&EngineSlots::OnWriteStatus);
        core_.Notify(slot);
    }
    return true;
}

// The instrument answers to its new address at once, on the same link.
void DeviceOperations::TakeUnitAddress(uint8_t address) {
    core_.channel.FollowUnit(core_.unitAddress, address);
    core_.unitAddress = address;
}

// The instrument answers from the new address once it has taken it.
bool DeviceOperations::WriteUnitAddressItem() {
    return WriteItem(
        kUnitAddressItem, [](const DeviceWriteSet& v) { return v.writeUnitAddress; },
        [this](const DeviceWriteSet& v) {
            return core_.channel.WriteUnitAddress(core_.unitAddress,
                                                  static_cast<uint16_t>(v.newUnitAddress), false);
        },
        [this](const DeviceWriteSet& v, bool ok) {
            if (!ok) {
                core_.unitAddressKnown = false;
                return;
            }
            TakeUnitAddress(static_cast<uint8_t>(v.newUnitAddress));
            core_.data.deviceData.unitAddressValue = core_.unitAddress;
            core_.data.deviceData.unitAddressValid = true;
        },
        &EngineSlots::OnSensorData);
}

bool DeviceOperations::WriteClockItem() {
    uint32_t seconds = 0;
    return WriteItem(
        kClockItem, [](const DeviceWriteSet& v) { return v.setClock; },
        [&](const DeviceWriteSet&) {
            seconds = ClockFromLocalTime(std::time(nullptr));
            return core_.channel.WriteDateTime(core_.unitAddress, seconds, false);
        },
        [&](const DeviceWriteSet&, bool ok) {
            if (ok) {
                core_.data.deviceData.clock = seconds;
                core_.data.deviceData.clockReadAt = WorkstationSeconds();
                core_.data.deviceData.clockValid = true;
            }
        },
        &EngineSlots::OnDeviceData);
}

bool DeviceOperations::WriteVerificationDateItem() {
    return WriteItem(
        kVerificationDateItem, [](const DeviceWriteSet& v) { return v.writeVerificationDate; },
        [this](const DeviceWriteSet& v) {
            return core_.channel.WriteLong3118(core_.unitAddress, v.verificationDate, false);
        },
        [this](const DeviceWriteSet& v, bool ok) {
            if (ok) {
                core_.data.deviceData.verificationDate = v.verificationDate;
                core_.data.deviceData.verificationDateValid = true;
            }
        },
        &EngineSlots::OnDeviceData);
}

// The first eight characters, zero-padded.
bool DeviceOperations::WriteSerialNumberItem() {
    return WriteItem(
        kSerialNumberItem, [](const DeviceWriteSet& v) { return v.writeSerialNumber; },
        [this](const DeviceWriteSet& v) {
            std::array<uint8_t, kSerialNumberBytes> bytes{};
            std::copy_n(v.serialNumber.begin(), std::min(v.serialNumber.size(), bytes.size()),
                        bytes.begin());
            return core_.channel.WriteBlock311C(core_.unitAddress, bytes, false);
        },
        [this](const DeviceWriteSet& v, bool ok) {
            if (ok) {
                core_.data.deviceData.serialNumber = v.serialNumber.substr(0, kSerialNumberBytes);
                core_.data.deviceData.serialNumberValid = true;
            }
        },
        &EngineSlots::OnDeviceData);
}

// Byte 44 of the block is the instrument's new unit address.
bool DeviceOperations::WriteDeviceBlockItem() {
    return WriteItem(
        kDeviceBlockItem, [](const DeviceWriteSet& v) { return v.writeDeviceBlock; },
        [this](const DeviceWriteSet& v) {
            return core_.channel.WriteBlock1400(core_.unitAddress, v.deviceBlock, false);
        },
        [this](const DeviceWriteSet& v, bool ok) {
            if (!ok) {
                return;
            }
            TakeUnitAddress(v.deviceBlock[kUnitAddressByte]);
            core_.data.deviceData.deviceBlock = v.deviceBlock;
            core_.data.deviceData.deviceBlockValid = true;
            core_.data.deviceData.unitAddressValue = core_.unitAddress;
            core_.data.deviceData.unitAddressValid = true;
        },
        &EngineSlots::OnDeviceData);
}

// A busy instrument is asked again after a short pause until it answers otherwise or a
// stop is requested; a write wound down gives the block up instead of waiting on.
bool DeviceOperations::WriteChannelBlock(size_t n, const RawBlock& block) {
    const auto start = static_cast<uint16_t>(reg::kChannelBlock + n);
    for (;;) {
        const uint8_t* data = block.data();
        int32_t length = 0;
        const ModbusStatus status =
            core_.channel.Transact(core_.unitAddress, modbus::kWriteMultipleRegisters, start,
                                   reg::kChannelBlockCount, data, length, false);
        if (status != ModbusStatus::Busy) {
            return status == ModbusStatus::Success;
        }
        if (core_.windDown || core_.stopEvent.WaitFor(core_.timing.busyRepeat)) {
            return false;
        }
    }
}

bool DeviceOperations::WriteChannelItem(size_t n) {
    return WriteItem(
        kFirstChannelItem + n, [n](const DeviceWriteSet& v) { return v.writeChannel[n]; },
        [this, n](const DeviceWriteSet& v) { return WriteChannelBlock(n, v.channelBlocks[n]); },
        [this, n](const DeviceWriteSet& v, bool ok) {
            if (ok) {
                core_.data.deviceData.channelBlocks[n] = v.channelBlocks[n];
                core_.data.deviceData.channelValid[n] = true;
            }
        },
        &EngineSlots::OnDeviceData);
}

bool DeviceOperations::WriteAllChannelItems() {
    for (size_t n = 0; n < kMaxChannels; ++n) {
        if (!WriteChannelItem(n)) {
            return false;
        }
    }
    return true;
}

std::string DeviceOperations::DeviceCode() {
    TCsLock lock(core_.dataLock);
    return core_.devicePassword;
}

bool DeviceOperations::UnlockDevice(const DeviceWriteSet* failItems) {
    if (core_.Aborted()) {
        return false;
    }
    return core_.SettleBeforeFailure(
        [&] {
            return core_.channel.Unlock(core_.unitAddress, DeviceCode(), true) || core_.FailLink();
        },
        [&](bool unlocked) {
            if (!unlocked && failItems != nullptr) {
                FailUnattemptedItems(*failItems);
            }
        });
}

// A lock that is not confirmed, or not sent because the operation was stopped, leaves the
// instrument possibly open for writing, and the lock item says so.
void DeviceOperations::LockDevice(bool stopped) {
    SetClosingStatus(kLockItem,
                     !stopped && core_.channel.Lock(core_.unitAddress, DeviceCode(), false));
}

// {command 5, journal mask} as two little-endian words; whether the instrument took it.
bool DeviceOperations::SendClearCommand(bool strict, uint16_t mask) {
    std::array<uint8_t, 4> bytes{};
    StoreLe16(bytes, 0, command::kClearJournals);
    StoreLe16(bytes, 2, mask);
    const uint8_t* data = bytes.data();
    int32_t length = 0;
    return core_.channel.Transact(core_.unitAddress, modbus::kWriteMultipleRegisters, reg::kCommand,
                                  reg::kCommandCount, data, length,
                                  strict) == ModbusStatus::Success;
}

bool DeviceOperations::WriteCommandRegister(bool strict, uint16_t mask) {
    if (core_.Aborted()) {
        return false;
    }
    return SendClearCommand(strict, mask) || !strict || core_.FailLink();
}

void DeviceOperations::SetClosingStatus(size_t item, bool ok) {
    {
        TCsLock lock(core_.dataLock);
        core_.data.writeStatus[item] = ok ? WriteStatus::Written : WriteStatus::Failed;
    }
    core_.Notify(&EngineSlots::OnWriteStatus);
}

// The closing command clears journals only when this write asks for it, and then all three
// (the device page offers one option for all journals); otherwise its mask is 0, so flags of
// an earlier journal clear never carry over. A clear asked for has its own outcome; a write
// wound down closes without clearing.
bool DeviceOperations::WriteClosingCommand(bool clearJournals) {
    if (core_.Aborted()) {
        return false;
    }
    const bool clear = clearJournals && !core_.windDown;
    const bool taken = SendClearCommand(false, clear ? command::kAllJournalsMask : 0);
    if (clear) {
        SetClosingStatus(kJournalClearItem, taken);
    }
    return true;
}

// The write of the items that the set enables, between unlock and lock.
bool DeviceOperations::WriteDeviceItems(const DeviceWriteSet& values, bool failItemsOnRefusal) {
    if (core_.windDown) {
        return true;  // nothing opened yet, so nothing to close
    }
    const bool anyItem = AnyDeviceItemEnabled(values);
    if (anyItem && !UnlockDevice(failItemsOnRefusal ? &values : nullptr)) {
        return false;
    }
    const bool done = WriteUnitAddressItem() && WriteClockItem() && WriteVerificationDateItem() &&
                      WriteSerialNumberItem() && WriteDeviceBlockItem() && WriteAllChannelItems() &&
                      WriteClosingCommand(values.clearJournals);
    if (!anyItem) {
        return done;
    }
    const bool stopped = !done || core_.Aborted();
    LockDevice(stopped);
    return !stopped;
}

// Values about to be written are no longer known until their write succeeds.
void DeviceOperations::InvalidateWrittenDeviceValues(const DeviceWriteSet& values) {
    DeviceData& data = core_.data.deviceData;
    data.unitAddressValid = false;
    data.clockValid &= !values.setClock;
    data.verificationDateValid &= !values.writeVerificationDate;
    data.serialNumberValid &= !values.writeSerialNumber;
    data.deviceBlockValid &= !values.writeDeviceBlock;
    for (size_t n = 0; n < kMaxChannels; ++n) {
        data.channelValid[n] = data.channelValid[n] && !values.writeChannel[n];
    }
    data.journalDescriptorsValid &= !values.clearJournals;
}

// Every enabled item not yet attempted failed.
void DeviceOperations::FailUnattemptedItems(const DeviceWriteSet& values) {
    {
        TCsLock lock(core_.dataLock);
        for (size_t item : EnabledDeviceItems(values)) {
            if (core_.data.writeStatus[item] == WriteStatus::NotAttempted) {
                core_.data.writeStatus[item] = WriteStatus::Failed;
            }
        }
    }
    core_.Notify(&EngineSlots::OnWriteStatus);
}

// Without a known unit address nothing can be written: every enabled item failed.
bool DeviceOperations::WriteDeviceHalf(const DeviceWriteSet& values, bool failItemsOnRefusal) {
    if (core_.unitAddressKnown) {
        return WriteDeviceItems(values, failItemsOnRefusal);
    }
    FailUnattemptedItems(values);
    return true;
}

void DeviceOperations::WriteDevice() {
    DeviceWriteSet values;
    {
        TCsLock lock(core_.dataLock);
        values = core_.data.deviceWriteValues;
        InvalidateWrittenDeviceValues(values);
    }
    if (ReadUnitAddress(true) && WriteDeviceHalf(values, false)) {
        core_.Finish();
    }
}
