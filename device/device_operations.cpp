// The instrument register requests and the operations ReadDevice and WriteDevice.
#include <ctime>

#include "device/instrument_clock.h"
#include "device/raw_bytes.h"
#include "device/sensor_modbus_interface.h"
#include "modbus/register_layout.h"

// On TCP the unit address is the configured one; on a serial line the instrument tells it.
bool SensorModbusInterface::ReadUnitAddress(bool strict) {
    if (!serialLink) {
        {
            TCsLock lock(dataLock);
            unitAddressKnown = true;
            data_.deviceData.unitAddressValue = unitAddress;
            data_.deviceData.unitAddressValid = true;
        }
        OnDeviceData();
        return true;
    }
    uint8_t address = 0;
    return Request(
        strict, [&] { return channel.ReadNumber(SensorCmd::RRID, address, strict); },
        [&](bool ok) {
            unitAddress = ok ? address : unitAddress;
            unitAddressKnown = ok;
            data_.deviceData.unitAddressValue = ok ? address : 0;
            data_.deviceData.unitAddressValid = ok;
        });
}

bool SensorModbusInterface::ReadVersionText() {
    std::string text;
    return Request(
        false, [&] { return channel.ReadText3116(unitAddress, text, false); },
        [&](bool ok) {
            data_.deviceData.versionText = ok ? text : std::string();
            data_.deviceData.versionTextValid = ok;
        });
}

bool SensorModbusInterface::ReadVersionNumber(bool strict) {
    return ReadRegisters(strict, reg::kVersionNumber, reg::kVersionNumberCount,
                         [this](const uint8_t* data) {
                             data_.deviceData.versionNumber = data ? LoadLe32({data, 4}, 0) : 0;
                             data_.deviceData.versionNumberValid = data != nullptr;
                         });
}

bool SensorModbusInterface::ReadClockRegister(bool strict) {
    uint32_t seconds = 0;
    return Request(
        strict, [&] { return channel.ReadDateTime(unitAddress, seconds, strict); },
        [&](bool ok) {
            data_.deviceData.clock = ok ? seconds : 0;
            data_.deviceData.clockReadAt = ok ? WorkstationSeconds() : 0;
            data_.deviceData.clockValid = ok;
        });
}

bool SensorModbusInterface::ReadVerificationDate() {
    uint32_t seconds = 0;
    return Request(
        false, [&] { return channel.ReadLong3118(unitAddress, seconds, false); },
        [&](bool ok) {
            data_.deviceData.verificationDate = ok ? seconds : 0;
            data_.deviceData.verificationDateValid = ok;
        });
}

bool SensorModbusInterface::ReadSerialNumber() {
    return ReadRegisters(
        false, reg::kSerialNumber, reg::kSerialNumberCount, [this](const uint8_t* data) {
            data_.deviceData.serialNumber =
                data ? register_layout::TextFromRegisters(data, kSerialNumberBytes) : std::string();
            data_.deviceData.serialNumberValid = data != nullptr;
        });
}

bool SensorModbusInterface::ReadDeviceBlock() {
    RawBlock block{};
    return Request(
        false, [&] { return channel.ReadBlock1400(unitAddress, block, false); },
        [&](bool ok) {
            data_.deviceData.deviceBlock = ok ? block : RawBlock{};
            data_.deviceData.deviceBlockValid = ok;
        });
}

bool SensorModbusInterface::ReadChannelBlock(size_t n) {
    return ReadRegisters(false, static_cast<uint16_t>(reg::kChannelBlock + n),
                         reg::kChannelBlockCount, [this, n](const uint8_t* data) {
                             RawBlock& block = data_.deviceData.channelBlocks[n];
                             block = {};
                             if (data) {
                                 std::copy_n(data, kBlockBytes, block.begin());
                             }
                             data_.deviceData.channelValid[n] = data != nullptr;
                         });
}

bool SensorModbusInterface::ReadAllChannelBlocks() {
    // Only the worker writes the device block while it runs.
    const size_t count = ChannelCount(data_.deviceData.deviceBlock);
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
bool SensorModbusInterface::ReadJournalDescriptors(bool strict) {
    constexpr uint32_t kShortCapacities[] = {576, 16000, 64};
    const bool extended = data_.deviceData.versionNumberValid &&
                          data_.deviceData.versionNumber > kExtendedJournalVersion;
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
    return Request(
        strict,
        [&] {
            const bool read = extended ? channel.ReadBlock4000Long(unitAddress, bytes, strict)
                                       : channel.ReadBlock4000Short(
                                             unitAddress, std::span(bytes).first<12>(), strict);
            if (read) {
                decode();
            }
            return read;
        },
        [&](bool ok) {
            data_.deviceData.journalDescriptors = ok ? words : decltype(words){};
            data_.deviceData.journalDescriptorsValid = ok;
        });
}

void SensorModbusInterface::ReadDevice() {
    if (!ReadUnitAddress(true)) {
        return;
    }
    if (unitAddressKnown) {
        const bool done = ReadVersionText() && ReadVersionNumber(false) &&
                          ReadClockRegister(false) && ReadVerificationDate() &&
                          ReadSerialNumber() && ReadDeviceBlock() && ReadJournalDescriptors(false);
        if (!done) {
            return;
        }
    }
    Finish();
}

// An item write: skipped when disabled, its status set from the exchange, and the data
// notification before the status one on success, after it on failure.
bool SensorModbusInterface::WriteItem(
    size_t item, const std::function<bool(const DeviceWriteSet&)>& enabled,
    const std::function<bool(const DeviceWriteSet&)>& exchange,
    const std::function<void(const DeviceWriteSet&, bool ok)>& store, Slot slot) {
    if (Aborted()) {
        return false;
    }
    DeviceWriteSet values;
    {
        TCsLock lock(dataLock);
        if (!enabled(data_.deviceWriteValues)) {
            return true;
        }
        values = data_.deviceWriteValues;
    }
    const bool ok = exchange(values);
    {
        TCsLock lock(dataLock);
        store(values, ok);
        data_.writeStatus[item] = ok ? WriteStatus::Written : WriteStatus::Failed;
    }
    if (ok) {
        (this->*slot)();
        OnWriteStatus();
    } else {
        OnWriteStatus();
        (this->*slot)();
    }
    return true;
}

// The instrument answers to its new address at once, on the same link.
void SensorModbusInterface::TakeUnitAddress(uint8_t address) {
    channel.FollowUnit(unitAddress, address);
    unitAddress = address;
}

// The instrument answers from the new address once it has taken it.
bool SensorModbusInterface::WriteUnitAddressItem() {
    return WriteItem(
        kUnitAddressItem, [](const DeviceWriteSet& v) { return v.writeUnitAddress; },
        [this](const DeviceWriteSet& v) {
            return channel.WriteUnitAddress(unitAddress, static_cast<uint16_t>(v.newUnitAddress),
                                            false);
        },
        [this](const DeviceWriteSet& v, bool ok) {
            if (!ok) {
                unitAddressKnown = false;
                return;
            }
            TakeUnitAddress(static_cast<uint8_t>(v.newUnitAddress));
            data_.deviceData.unitAddressValue = unitAddress;
            data_.deviceData.unitAddressValid = true;
        },
        &SensorModbusInterface::OnSensorData);
}

bool SensorModbusInterface::WriteClockItem() {
    uint32_t seconds = 0;
    return WriteItem(
        kClockItem, [](const DeviceWriteSet& v) { return v.setClock; },
        [&](const DeviceWriteSet&) {
            seconds = ClockFromLocalTime(std::time(nullptr));
            return channel.WriteDateTime(unitAddress, seconds, false);
        },
        [&](const DeviceWriteSet&, bool ok) {
            if (ok) {
                data_.deviceData.clock = seconds;
                data_.deviceData.clockReadAt = WorkstationSeconds();
                data_.deviceData.clockValid = true;
            }
        },
        &SensorModbusInterface::OnDeviceData);
}

bool SensorModbusInterface::WriteVerificationDateItem() {
    return WriteItem(
        kVerificationDateItem, [](const DeviceWriteSet& v) { return v.writeVerificationDate; },
        [this](const DeviceWriteSet& v) {
            return channel.WriteLong3118(unitAddress, v.verificationDate, false);
        },
        [this](const DeviceWriteSet& v, bool ok) {
            if (ok) {
                data_.deviceData.verificationDate = v.verificationDate;
                data_.deviceData.verificationDateValid = true;
            }
        },
        &SensorModbusInterface::OnDeviceData);
}

// The first eight characters, zero-padded.
bool SensorModbusInterface::WriteSerialNumberItem() {
    return WriteItem(
        kSerialNumberItem, [](const DeviceWriteSet& v) { return v.writeSerialNumber; },
        [this](const DeviceWriteSet& v) {
            std::array<uint8_t, kSerialNumberBytes> bytes{};
            std::copy_n(v.serialNumber.begin(), std::min(v.serialNumber.size(), bytes.size()),
                        bytes.begin());
            return channel.WriteBlock311C(unitAddress, bytes, false);
        },
        [this](const DeviceWriteSet& v, bool ok) {
            if (ok) {
                data_.deviceData.serialNumber = v.serialNumber.substr(0, kSerialNumberBytes);
                data_.deviceData.serialNumberValid = true;
            }
        },
        &SensorModbusInterface::OnDeviceData);
}

// Byte 44 of the block is the instrument's new unit address.
bool SensorModbusInterface::WriteDeviceBlockItem() {
    return WriteItem(
        kDeviceBlockItem, [](const DeviceWriteSet& v) { return v.writeDeviceBlock; },
        [this](const DeviceWriteSet& v) {
            return channel.WriteBlock1400(unitAddress, v.deviceBlock, false);
        },
        [this](const DeviceWriteSet& v, bool ok) {
            if (!ok) {
                return;
            }
            TakeUnitAddress(v.deviceBlock[kUnitAddressByte]);
            data_.deviceData.deviceBlock = v.deviceBlock;
            data_.deviceData.deviceBlockValid = true;
            data_.deviceData.unitAddressValue = unitAddress;
            data_.deviceData.unitAddressValid = true;
        },
        &SensorModbusInterface::OnDeviceData);
}

// A busy instrument is asked again after a short pause until it answers otherwise or a
// stop is requested.
bool SensorModbusInterface::WriteChannelBlock(size_t n, const RawBlock& block) {
    const auto start = static_cast<uint16_t>(reg::kChannelBlock + n);
    for (;;) {
        const uint8_t* data = block.data();
        int32_t length = 0;
        const ModbusStatus status =
            channel.Transact(unitAddress, modbus::kWriteMultipleRegisters, start,
                             reg::kChannelBlockCount, data, length, false);
        if (status != ModbusStatus::Busy) {
            return status == ModbusStatus::Success;
        }
        if (stopEvent.WaitFor(timing_.busyRepeat)) {
            return false;
        }
    }
}

bool SensorModbusInterface::WriteChannelItem(size_t n) {
    return WriteItem(
        kFirstChannelItem + n, [n](const DeviceWriteSet& v) { return v.writeChannel[n]; },
        [this, n](const DeviceWriteSet& v) { return WriteChannelBlock(n, v.channelBlocks[n]); },
        [this, n](const DeviceWriteSet& v, bool ok) {
            if (ok) {
                data_.deviceData.channelBlocks[n] = v.channelBlocks[n];
                data_.deviceData.channelValid[n] = true;
            }
        },
        &SensorModbusInterface::OnDeviceData);
}

bool SensorModbusInterface::WriteAllChannelItems() {
    for (size_t n = 0; n < kMaxChannels; ++n) {
        if (!WriteChannelItem(n)) {
            return false;
        }
    }
    return true;
}

std::string SensorModbusInterface::DeviceCode() {
    TCsLock lock(dataLock);
    return devicePassword;
}

void SensorModbusInterface::SetAccessCodes(std::string device, std::string manufacturer,
                                           std::string calibration) {
    TCsLock lock(dataLock);
    devicePassword = std::move(device);
    manufacturerPassword = std::move(manufacturer);
    calibrationPassword = std::move(calibration);
}

bool SensorModbusInterface::UnlockDevice(const DeviceWriteSet* failItems) {
    if (Aborted()) {
        return false;
    }
    if (channel.Unlock(unitAddress, DeviceCode(), true)) {
        return true;
    }
    if (failItems != nullptr) {
        FailUnattemptedItems(*failItems);
    }
    return FailLink();
}

// A lock that is not confirmed, or not sent because the operation was stopped, leaves the
// instrument possibly open for writing, and the lock item says so.
void SensorModbusInterface::LockDevice(bool stopped) {
    SetClosingStatus(kLockItem, !stopped && channel.Lock(unitAddress, DeviceCode(), false));
}

// {command 5, journal mask} as two little-endian words; whether the instrument took it.
bool SensorModbusInterface::SendClearCommand(bool strict, uint16_t mask) {
    std::array<uint8_t, 4> bytes{};
    StoreLe16(bytes, 0, command::kClearJournals);
    StoreLe16(bytes, 2, mask);
    const uint8_t* data = bytes.data();
    int32_t length = 0;
    return channel.Transact(unitAddress, modbus::kWriteMultipleRegisters, reg::kCommand,
                            reg::kCommandCount, data, length, strict) == ModbusStatus::Success;
}

bool SensorModbusInterface::WriteCommandRegister(bool strict, uint16_t mask) {
    if (Aborted()) {
        return false;
    }
    return SendClearCommand(strict, mask) || !strict || FailLink();
}

void SensorModbusInterface::SetClosingStatus(size_t item, bool ok) {
    {
        TCsLock lock(dataLock);
        data_.writeStatus[item] = ok ? WriteStatus::Written : WriteStatus::Failed;
    }
    OnWriteStatus();
}

// The closing command clears journals only when this write asks for it, and then all three
// (the device page offers one option for all journals); otherwise its mask is 0, so flags of
// an earlier journal clear never carry over. A clear asked for has its own outcome.
bool SensorModbusInterface::WriteClosingCommand(bool clearJournals) {
    if (Aborted()) {
        return false;
    }
    const bool taken = SendClearCommand(false, clearJournals ? command::kAllJournalsMask : 0);
    if (clearJournals) {
        SetClosingStatus(kJournalClearItem, taken);
    }
    return true;
}

// The write of the items that the set enables, between unlock and lock.
bool SensorModbusInterface::WriteDeviceItems(const DeviceWriteSet& values,
                                             bool failItemsOnRefusal) {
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
    const bool stopped = !done || Aborted();
    LockDevice(stopped);
    return !stopped;
}

// Values about to be written are no longer known until their write succeeds.
void SensorModbusInterface::InvalidateWrittenDeviceValues(const DeviceWriteSet& values) {
    DeviceData& data = data_.deviceData;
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
void SensorModbusInterface::FailUnattemptedItems(const DeviceWriteSet& values) {
    {
        TCsLock lock(dataLock);
        for (size_t item : EnabledDeviceItems(values)) {
            if (data_.writeStatus[item] == WriteStatus::NotAttempted) {
                data_.writeStatus[item] = WriteStatus::Failed;
            }
        }
    }
    OnWriteStatus();
}

// Without a known unit address nothing can be written: every enabled item failed.
bool SensorModbusInterface::WriteDeviceHalf(const DeviceWriteSet& values, bool failItemsOnRefusal) {
    if (unitAddressKnown) {
        return WriteDeviceItems(values, failItemsOnRefusal);
    }
    FailUnattemptedItems(values);
    return true;
}

void SensorModbusInterface::WriteDevice() {
    DeviceWriteSet values;
    {
        TCsLock lock(dataLock);
        values = data_.deviceWriteValues;
        InvalidateWrittenDeviceValues(values);
    }
    if (ReadUnitAddress(true) && WriteDeviceHalf(values, false)) {
        Finish();
    }
}
