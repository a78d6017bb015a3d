#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/instrument_map.h"
#include "sim/register_space.h"

namespace sim {

// What the simulated instrument is: firmware, identification, channels, journal fill.
struct InstrumentScenario {
    uint8_t unit = 1;
    size_t channels = 4;  // at most eight
    uint32_t versionNumber = 0x00010203;
    std::string versionText = "TM-1.02.03";
    std::string serialNumber = "TM240017";
    uint32_t verificationDate = 1704067200;  // 2024-01-01
    std::string deviceCode;                  // opens the write lock
    // The sensor type code of each channel, channel 1 first; electrochemical where not given.
    std::vector<uint8_t> sensorTypes;
    // Demo channels: one that crosses its thresholds, one faulty and one switched off.
    bool demo = false;
    // first, next, capacity of events, measurements and averages
    std::array<uint32_t, kJournalDescriptorWords> journals = {0,     120, 576, 0, 3000,
                                                              16000, 0,   40,  64};
};

// The environment block's values: chamber, then battery.
struct EnvironmentReading {
    float chamberTemperature = 22.5f;
    float chamberHumidity = 45;
    uint8_t batteryState = 0;  // 0 discharging, 1 charging, 2 full, 3 too cold, 4 too hot, 5 none
    uint8_t batteryCharge = 87;
    uint32_t batteryVoltage = 4020;     // mV
    int32_t batteryTemperature1 = 231;  // tenths of a degree; -100 and below: not fitted
    int32_t batteryTemperature2 = -100;
};

// Firmware with short journal descriptors, and with paged journals (above 0x20000).
InstrumentScenario BasicFirmware(InstrumentScenario scenario);
InstrumentScenario ExtendedFirmware(InstrumentScenario scenario);

// The instrument's register map: a clock that runs, the write lock, device and channel
// blocks that keep what is written, the unit address (moved through 0x2007 or byte 44 of the
// device block), identification, command register, journal descriptors, and measurement
// registers that move with time, journals read record by record through their windows (paged
// above 0x20000). Every write but the lock's and the journal page's is refused while locked.
// Safe to inspect from a test while a link serves it.
class InstrumentRegisters : public RegisterSpace {
public:
    // seconds: a monotonic time in seconds; the clock and the measurements follow it.
    // clockStart: the instrument clock at seconds() == 0.
    InstrumentRegisters(InstrumentScenario scenario, std::function<double()> seconds,
                        uint32_t clockStart);

    uint8_t Read(uint16_t start, std::span<uint16_t> values) override;
    uint8_t Write(uint16_t start, std::span<const uint16_t> values) override;

    uint8_t Unit() const;
    bool Unlocked() const;
    uint32_t Clock() const;
    RawBlock DeviceBlock() const;
    RawBlock ChannelBlock(size_t channel) const;
    std::string SerialNumber() const;
    uint32_t VerificationDate() const;
    std::array<uint32_t, kJournalDescriptorWords> JournalDescriptors() const;
    // How often the journal page register has been written.
    size_t JournalPageWrites() const;
    // Journals cleared through the command register so far, by mask, oldest first.
    std::vector<uint16_t> ClearedMasks() const;

    // A channel's status byte and value bits (all ones: no reading) held in place of the
    // moving ones, and the environment block likewise, as a test wants them.
    void PinChannel(size_t channel, uint8_t status, uint32_t valueBits);
    void PinEnvironment(const EnvironmentReading& reading);

private:
    enum class RegionKind {
        Clock,
        Lock,
        Channel,
        Status,
        Values,
        Environment,
        DeviceBlock,
        UnitAddress,
        VersionNumber,
        VersionText,
        VerificationDate,
        Serial,
        Command,
        Descriptors,
        JournalPage,
    };
    struct Region {
        RegionKind kind;
        uint16_t start;
        uint16_t count;
        bool readable;
        bool writable;
        size_t channel = 0;
    };

    const Region* FindRegion(uint16_t start, size_t count) const;
    std::vector<uint16_t> Words(const Region& region) const;
    uint8_t Store(const Region& region, std::span<const uint16_t> words);
    uint8_t ReadRecords(uint16_t start, std::span<uint16_t> values) const;
    uint8_t StoreLock(std::span<const uint8_t> bytes);
    uint8_t StoreDeviceBlock(std::span<const uint8_t> bytes);
    uint8_t StoreUnitAddress(uint16_t address);
    void StoreCommand(std::span<const uint8_t> bytes);
    uint32_t ClockNow() const;
    std::vector<uint8_t> StatusBytes() const;
    std::vector<uint8_t> ValueBytes() const;
    std::vector<uint8_t> EnvironmentBytes() const;
    float ChannelValue(size_t channel) const;
    uint8_t ChannelStatus(size_t channel) const;
    std::vector<uint8_t> DescriptorBytes() const;
    bool Extended() const;

    const InstrumentScenario scenario_;
    const std::function<double()> seconds_;
    std::vector<Region> regions_;
    mutable std::mutex mutex_;
    int64_t clockOffset_;  // instrument clock minus seconds()
    bool unlocked_ = false;
    RawBlock deviceBlock_{};
    std::array<RawBlock, kMaxChannels> channelBlocks_{};
    std::string serialNumber_;
    uint32_t verificationDate_;
    std::array<uint32_t, kJournalDescriptorWords> journals_;
    std::array<uint8_t, 4> command_{};
    int commandBusyReads_ = 0;
    uint32_t journalPage_ = 0;
    size_t journalPageWrites_ = 0;  // page base of record windows, above 0x20000 only
    std::vector<uint16_t> clearedMasks_;
    struct PinnedChannel {
        uint8_t status;
        uint32_t valueBits;
    };
    std::array<std::optional<PinnedChannel>, kMaxChannels> pinnedChannels_;
    std::optional<EnvironmentReading> pinnedEnvironment_;
};

}  // namespace sim
