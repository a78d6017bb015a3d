/*
 * Simulates the instrument's register map. The constructor lays out a table of regions; Read and
 * Write find the addressed region there, check access, and let Words or Store translate between
 * registers and the state kept here. Journal windows lie outside the table and are served by
 * ReadRecords. Public entry points take the mutex, while the helpers below them rely on it being
 * held. Writes need an earlier unlock through the lock region, except to that region and the
 * journal page. Time comes from the seconds_ callback, which drives the clock and the simulated
 * measurements.
 */
#include "sim/instrument_registers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "sim/byte_order.h"
#include "sim/journal_records.h"
#include "sim/modbus_codes.h"

namespace sim {

namespace {

// The instrument refuses protected writes while its write lock is closed.
constexpr uint8_t kWriteRefused = kIllegalFunction;

constexpr uint8_t kLastUnit = 247;
// With the flag word in front, the code fills the five registers of the lock region: 2 + 8 bytes.
constexpr size_t kLockCodeBytes = 8;
constexpr uint8_t kUnlockFlag = 1;
constexpr int kClearBusyReads = 3;  // reads of the command register that show it busy
constexpr double kValuePeriodSeconds = 60;

// The journal descriptors' short form: six 16-bit words, capacities fixed by the firmware.
constexpr size_t kShortDescriptorWords[] = {0, 1, 3, 4, 6, 7};

// Pairs bytes high byte first, as they travel; an odd last byte is left off. Little-endian numbers
// in a block therefore show up swapped within each register: 0x00010203, stored as 03 02 01 00, is
// read as 0x0302, 0x0100.
std::vector<uint16_t> BytesToWords(std::span<const uint8_t> bytes) {
    std::vector<uint16_t> words(bytes.size() / 2);
    for (size_t k = 0; k < words.size(); ++k) {
        words[k] = static_cast<uint16_t>(bytes[2 * k] << 8 | bytes[2 * k + 1]);
    }
    return words;
}

std::vector<uint8_t> WordsToBytes(std::span<const uint16_t> words) {
    std::vector<uint8_t> bytes;
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word >> 8));
        bytes.push_back(static_cast<uint8_t>(word));
    }
    return bytes;
}

// 32-bit numbers of register pairs travel low register first.
std::vector<uint16_t> PairWords(uint32_t value) {
    return {static_cast<uint16_t>(value), static_cast<uint16_t>(value >> 16)};
}

// Inverse of PairWords: {0x5678, 0x1234} gives 0x12345678. Needs at least two words, which Write
// ensures by insisting on the region's full count.
uint32_t PairValue(std::span<const uint16_t> words) {
    return static_cast<uint32_t>(words[0]) | static_cast<uint32_t>(words[1]) << 16;
}

// Pads with zeros up to size or cuts the text there; a text that fills the field has no
// terminator, which BytesText allows for.
std::vector<uint8_t> TextBytes(const std::string& text, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    std::copy_n(text.begin(), std::min(text.size(), size), bytes.begin());
    return bytes;
}

std::string BytesText(std::span<const uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    return std::string(bytes.begin(), end);
}

// Settings as an instrument leaves the factory: each among the entries the instrument offers
// for it, so the tool shows every row with a chosen entry.
RawBlock InitialDeviceBlock(const InstrumentScenario& scenario) {
    const uint32_t words[kDeviceWordCount] = {static_cast<uint32_t>(scenario.channels),
                                              0,
                                              1,
                                              10,
                                              60,
                                              60,
                                              15,
                                              0x7,
                                              5,
                                              7,
                                              3,
                                              scenario.unit,
                                              19200,
                                              20,
                                              180,
                                              scenario.verificationDate};
    // Zeroed first, so bytes behind the listed words read as 0.
    RawBlock block{};
    for (size_t w = 0; w < kDeviceWordCount; ++w) {
        StoreLe32(block, 4 * w, words[w]);
    }
    return block;
}

RawBlock InitialChannelBlock(size_t channel, const InstrumentScenario& scenario) {
    namespace cb = channel_block;
    constexpr uint8_t kElectrochemical = 2;
    RawBlock block{};
    block[cb::kAnalyte] = static_cast<uint8_t>(1 + channel);
    block[cb::kUnits] = 1;
    block[cb::kDisplayUnits] = 1;
    // Channels beyond the scenario's list of sensor types get the default type.
    block[cb::kSensorType] =
        channel < scenario.sensorTypes.size() ? scenario.sensorTypes[channel] : kElectrochemical;
    // In a demo the fourth channel is not polled, so ChannelStatus reports it as off.
    block[cb::kPolling] = scenario.demo && channel == 3 ? 0 : 1;
    block[cb::kPollType] = 1;
    block[cb::kMarker] = 255;
    const std::string serial = "SN00000" + std::to_string(channel + 1);
    // copy_n does not look at the text's length, so the text must have at least kSerialNumberBytes
    // characters; channels 0 to 8 yield eight, the first being SN000001.
    std::copy_n(serial.begin(), kSerialNumberBytes, block.begin() + cb::kSerial);
    StoreLe32(block, cb::kCalibrationDate, 1700000000);
    StoreLeFloat(block, cb::kLowerLimit, 0);
    StoreLeFloat(block, cb::kUpperLimit, 100);
    StoreLeFloat(block, cb::kUpperThreshold1, 20);
    StoreLeFloat(block, cb::kUpperThreshold2, 50);
    // Marks lower threshold 1 and everything behind it as absent, so ChannelStatus skips such
    // limits until a write sets them. The steps of 4 require the rest of the block to be a
    // multiple of 4 bytes.
    for (size_t at = cb::kLowerThreshold1; at < kBlockBytes; at += 4) {
        StoreLe32(block, at, kAbsentBits);
    }
    return block;
}

}  // namespace

// Only the version number selects the journal layout, through Extended; the text is merely shown
// in its registers. The scenario's other settings are kept.
InstrumentScenario BasicFirmware(InstrumentScenario scenario) {
    scenario.versionNumber = 0x00010203;
    scenario.versionText = "TM-1.02.03";
    return scenario;
}

InstrumentScenario ExtendedFirmware(InstrumentScenario scenario) {
    scenario.versionNumber = 0x00020105;
    scenario.versionText = "TM-2.01.05";
    return scenario;
}

// The initializers read scenario_, not the parameter, which has been moved from by then; scenario_
// must therefore stay declared ahead of the members built from it.
InstrumentRegisters::InstrumentRegisters(InstrumentScenario scenario,
                                         std::function<double()> seconds, uint32_t clockStart)
    : scenario_(std::move(scenario)),
      seconds_(std::move(seconds)),
      clockOffset_(clockStart),
      deviceBlock_(InitialDeviceBlock(scenario_)),
      serialNumber_(scenario_.serialNumber),
      verificationDate_(scenario_.verificationDate),
      journals_(scenario_.journals) {
    // Capped because channels index channelBlocks_ and size the values region; a larger number in
    // the scenario would run past them.
    const size_t channels = std::min(scenario_.channels, kMaxChannels);
    const auto valueCount = static_cast<uint16_t>(2 * channels);
    const uint16_t descriptorCount =
        Extended() ? reg::kJournalDescriptorsLongCount : reg::kJournalDescriptorsShortCount;
    using K = RegionKind;
    // Each row gives the kind, first register, register count, readable and writable. The lock is
    // write-only, so the code cannot be read back.
    regions_ = {
        {K::Clock, reg::kClock, reg::kClockCount, true, true},
        {K::Lock, reg::kWriteLock, 5, false, true},
        {K::Status, reg::kChannelStatus, reg::kChannelStatusCount, true, false},
        {K::Values, reg::kChannelValues, valueCount, true, false},
        {K::Environment, reg::kEnvironment, reg::kEnvironmentCount, true, false},
        {K::DeviceBlock, reg::kDeviceBlock, reg::kDeviceBlockCount, true, true},
        {K::UnitAddress, reg::kUnitAddress, 1, true, true},
        {K::VersionNumber, reg::kVersionNumber, reg::kVersionNumberCount, true, false},
        {K::VersionText, reg::kVersionText, reg::kVersionTextCount, true, false},
        {K::VerificationDate, reg::kVerificationDate, reg::kVerificationDateCount, true, true},
        {K::Serial, reg::kSerialNumber, reg::kSerialNumberCount, true, true},
        {K::Command, reg::kCommand, reg::kCommandCount, true, true},
        {K::Descriptors, reg::kJournalDescriptors, descriptorCount, true, false},
        {K::JournalPage, reg::kJournalPage, 2, true, true},
    };
    for (size_t n = 0; n < channels; ++n) {
        channelBlocks_[n] = InitialChannelBlock(n, scenario_);
        // Channel blocks start one address apart although each spans many registers, so their
        // ranges overlap. Lookup stays unambiguous because FindRegion compares first registers
        // only. The last field tells Words and Store which block is meant.
        regions_.push_back({K::Channel, static_cast<uint16_t>(reg::kChannelBlock + n),
                            reg::kChannelBlockCount, true, true, n});
    }
}

bool InstrumentRegisters::Extended() const {
    return scenario_.versionNumber > kExtendedJournalVersion;
}

// Requests address a region from its first register; a read may stop short of its end
// (the channel values are read for the configured channels only), a write covers it whole.
const InstrumentRegisters::Region* InstrumentRegisters::FindRegion(uint16_t start,
                                                                   size_t count) const {
    for (const Region& region : regions_) {
        if (region.start == start && count <= region.count) {
            return &region;
        }
    }
    return nullptr;
}

// Returns 0 or a Modbus exception code; values is filled on success only.
uint8_t InstrumentRegisters::Read(uint16_t start, std::span<uint16_t> values) {
    std::lock_guard lock(mutex_);
    // Asked first, since the table has no entry for the journal windows and would refuse them.
    if (JournalWindowAt(start)) {
        return ReadRecords(start, values);
    }
    const Region* region = FindRegion(start, values.size());
    if (region == nullptr || !region->readable) {
        return kIllegalDataAddress;
    }
    const std::vector<uint16_t> words = Words(*region);
    // Words delivers the whole region, of which a shorter request gets the front part.
    std::copy_n(words.begin(), values.size(), values.begin());
    // Counted down after the words were made, so a clear is seen as busy by exactly three reads
    // and as done by the fourth.
    if (region->kind == RegionKind::Command && commandBusyReads_ > 0) {
        --commandBusyReads_;
    }
    return 0;
}

uint8_t InstrumentRegisters::Write(uint16_t start, std::span<const uint16_t> values) {
    std::lock_guard lock(mutex_);
    const Region* region = FindRegion(start, values.size());
    // Checked ahead of the lock: a wrong address or a partial write gets the address error whether
    // or not the instrument is unlocked.
    if (region == nullptr || !region->writable || values.size() != region->count) {
        return kIllegalDataAddress;
    }
    // The lock has to accept writes while closed, or nothing could ever open it; choosing a
    // journal page only affects what is read.
    const bool free = region->kind == RegionKind::Lock || region->kind == RegionKind::JournalPage;
    if (!free && !unlocked_) {
        return kWriteRefused;
    }
    return Store(*region, values);
}

std::vector<uint16_t> InstrumentRegisters::Words(const Region& region) const {
    using K = RegionKind;
    switch (region.kind) {
        case K::Clock:
            return PairWords(ClockNow());
        case K::VerificationDate:
            return PairWords(verificationDate_);
        case K::UnitAddress:
            // Taken from the device block, so this register and the block cannot disagree about
            // the address.
            return {deviceBlock_[kUnitAddressByte]};
        case K::Channel:
            return BytesToWords(channelBlocks_[region.channel]);
        case K::DeviceBlock:
            return BytesToWords(deviceBlock_);
        case K::Status:
            return BytesToWords(StatusBytes());
        case K::Values:
            return BytesToWords(ValueBytes());
        case K::Environment:
            return BytesToWords(EnvironmentBytes());
        case K::VersionNumber: {
            std::vector<uint8_t> bytes(4);
            StoreLe32(bytes, 0, scenario_.versionNumber);
            return BytesToWords(bytes);
        }
        case K::VersionText:
            return BytesToWords(TextBytes(scenario_.versionText, kVersionTextBytes));
        case K::Serial:
            return BytesToWords(TextBytes(serialNumber_, kSerialNumberBytes));
        case K::Command: {
            std::array<uint8_t, 4> bytes = command_;
            // Overlays the stored argument's top byte, so while the instrument is not busy that
            // byte reads 0 whatever was written.
            bytes[3] = commandBusyReads_ > 0 ? 1 : 0;  // high byte of the argument
            return BytesToWords(bytes);
        }
        case K::Descriptors:
            return BytesToWords(DescriptorBytes());
        case K::JournalPage:
            return PairWords(journalPage_);
        case K::Lock:
            break;
    }
    return {};
}

uint8_t InstrumentRegisters::Store(const Region& region, std::span<const uint16_t> words) {
    const std::vector<uint8_t> bytes = WordsToBytes(words);
    using K = RegionKind;
    switch (region.kind) {
        case K::Lock:
            return StoreLock(bytes);
        case K::Clock:
            // Keeps the distance to the running time instead of the value, so the clock goes on:
            // set to 1000 at second 40, the offset is 960 and second 50 reads 1010. The offset is
            // signed because the set time may lie behind the running one.
            clockOffset_ = int64_t{PairValue(words)} - static_cast<int64_t>(seconds_());
            return 0;
        case K::VerificationDate:
            verificationDate_ = PairValue(words);
            return 0;
        case K::UnitAddress:
            return StoreUnitAddress(words[0]);
        case K::Channel:
            std::copy(bytes.begin(), bytes.end(), channelBlocks_[region.channel].begin());
            return 0;
        case K::DeviceBlock:
            return StoreDeviceBlock(bytes);
        case K::Serial:
            serialNumber_ = BytesText(bytes);
            return 0;
        case K::Command:
            StoreCommand(bytes);
            return 0;
        case K::JournalPage:
            journalPage_ = LoadLe32(bytes, 0);
            ++journalPageWrites_;
            return 0;
        default:
            return kIllegalDataAddress;
    }
}

// Whole records from the window's page; positions outside the journal's used part read as
// all ones, positions beyond its capacity or page are refused.
uint8_t InstrumentRegisters::ReadRecords(uint16_t start, std::span<uint16_t> values) const {
    // Dereferenced without a check because Read calls this only for addresses inside a window.
    const JournalWindow window = *JournalWindowAt(start);
    const size_t count = values.size() / window.recordRegisters;
    // Within a window one address stands for one record, not one register: base + 5 with two
    // records' worth of registers asks for records 5 and 6.
    const uint32_t offset = start - window.base;
    if (count == 0 || values.size() % window.recordRegisters != 0 ||
        offset + count > window.pageRecords) {
        return kIllegalDataAddress;
    }
    const size_t journal = static_cast<size_t>(window.journal);
    // Each journal owns three entries: the first used index, the next index to be written and the
    // capacity.
    const uint32_t first = journals_[3 * journal];
    const uint32_t next = journals_[3 * journal + 1];
    const uint32_t capacity = journals_[3 * journal + 2];
    // The page value is itself a record index that is added as it stands, not multiplied by a page
    // size. Basic firmware has no paging and always starts at 0.
    const uint32_t index = (Extended() ? journalPage_ : 0) + offset;
    // The first test keeps capacity - index from wrapping and also turns away a capacity of 0
    // before the divisions below.
    if (index >= capacity || count > capacity - index) {
        return kIllegalDataAddress;
    }
    // Ring arithmetic, in 64 bits so the sum cannot overflow: first 8, next 3 and capacity 10 give
    // 5 used records. Equal first and next mean empty, so a journal holds at most capacity - 1.
    const uint64_t used = (uint64_t{next} + capacity - first) % capacity;
    std::vector<uint8_t> bytes;
    for (uint32_t r = index; r < index + count; ++r) {
        // Distance from the oldest record. In the same ring index 1 is position 3 and holds a
        // record, while index 5 is position 7, beyond the 5 used, and reads as all ones.
        const auto position = static_cast<uint32_t>((uint64_t{r} + capacity - first) % capacity);
        std::vector<uint8_t> record = JournalRecord(window.journal, position);
        if (position >= used) {
            std::fill(record.begin(), record.end(), 0xFF);
        }
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    const std::vector<uint16_t> words = BytesToWords(bytes);
    std::copy(words.begin(), words.end(), values.begin());
    return 0;
}

uint8_t InstrumentRegisters::StoreLock(std::span<const uint8_t> bytes) {
    // The flag is the low byte of the first register. Any other value closes the lock without
    // looking at the code.
    if (bytes[1] != kUnlockFlag) {
        unlocked_ = false;
        return 0;
    }
    const std::vector<uint8_t> code = TextBytes(scenario_.deviceCode, kLockCodeBytes);
    // Compares all eight bytes, with a shorter device code padded by zeros. A wrong code leaves
    // the lock as it was, even if it was open.
    if (!std::equal(code.begin(), code.end(), bytes.begin() + 2)) {
        return kIllegalDataValue;
    }
    unlocked_ = true;
    return 0;
}

uint8_t InstrumentRegisters::StoreDeviceBlock(std::span<const uint8_t> bytes) {
    const uint8_t unit = bytes[kUnitAddressByte];
    // Checked before copying, so a block with a bad address is refused whole and the old settings
    // stay.
    if (unit < 1 || unit > kLastUnit) {
        return kIllegalDataValue;
    }
    std::copy(bytes.begin(), bytes.end(), deviceBlock_.begin());
    return 0;
}

uint8_t InstrumentRegisters::StoreUnitAddress(uint16_t address) {
    if (address < 1 || address > kLastUnit) {
        return kIllegalDataValue;
    }
    // Writes the whole 32-bit entry, which clears the three bytes above the address.
    StoreLe32(deviceBlock_, kUnitAddressByte, address);
    return 0;
}

void InstrumentRegisters::StoreCommand(std::span<const uint8_t> bytes) {
    // Kept for every command, so reading the register shows the last one even if it did nothing.
    std::copy_n(bytes.begin(), command_.size(), command_.begin());
    // The command number is in bytes 0 and 1 and the journal mask in bytes 2 and 3, both
    // little-endian.
    const uint16_t mask = LoadLe16(bytes, 2);
    if (LoadLe16(bytes, 0) != command::kClearJournals || mask == 0) {
        return;
    }
    for (size_t journal = 0; journal < 3; ++journal) {
        // Bit n stands for journal n: mask 5 empties journals 0 and 2. The next index stays, so
        // numbering goes on from there.
        if (mask & (1u << journal)) {
            journals_[3 * journal] = journals_[3 * journal + 1];  // first = next: empty
        }
    }
    // Recorded as received, including bits that match no journal.
    clearedMasks_.push_back(mask);
    commandBusyReads_ = kClearBusyReads;
}

uint32_t InstrumentRegisters::ClockNow() const {
    return static_cast<uint32_t>(clockOffset_ + static_cast<int64_t>(seconds_()));
}

float InstrumentRegisters::ChannelValue(size_t channel) const {
    // One full turn every 60 seconds, so the values depend on the time alone and repeat.
    const double phase = 2 * std::numbers::pi * seconds_() / kValuePeriodSeconds;
    if (scenario_.demo && channel == 1) {
        return static_cast<float>(30 + 25 * std::sin(phase));  // crosses both upper thresholds
    }
    // Channel 0 swings between 3 and 7; each further channel lies 1 higher and runs ahead in
    // phase, so the curves differ.
    return static_cast<float>(5 + channel + 2 * std::sin(phase + channel));
}

// The first condition that applies decides: a pinned status, polling switched off, the demo's
// faulty channel, then the thresholds.
uint8_t InstrumentRegisters::ChannelStatus(size_t channel) const {
    namespace cs = channel_status;
    if (const auto& pinned = pinnedChannels_[channel]) {
        return pinned->status;
    }
    const RawBlock& block = channelBlocks_[channel];
    if (block[channel_block::kPolling] == 0) {
        return cs::kOff;
    }
    if (scenario_.demo && channel == 2) {
        return cs::kFaulty;
    }
    const float value = ChannelValue(channel);
    // Second thresholds stand before the first ones because the loop stops at its first hit: with
    // the initial limits 55 passes both 50 and 20 and must report the second, while 30 reports the
    // first.
    const struct {
        size_t offset;
        uint8_t bits;
        bool upper;
    } thresholds[] = {
        {channel_block::kUpperThreshold2, cs::kThreshold2, true},
        {channel_block::kUpperThreshold1, 0, true},
        {channel_block::kLowerThreshold2, cs::kLowerThreshold | cs::kThreshold2, false},
        {channel_block::kLowerThreshold1, cs::kLowerThreshold, false},
    };
    for (const auto& t : thresholds) {
        const float limit = LoadLeFloat(block, t.offset);
        // Absent limits are skipped; a value equal to its limit already counts as exceeded.
        if (!IsAbsent(limit) && (t.upper ? value >= limit : value <= limit)) {
            return static_cast<uint8_t>(cs::kThresholdExceeded | t.bits);
        }
    }
    return 0;
}

std::vector<uint8_t> InstrumentRegisters::StatusBytes() const {
    // One byte for every possible channel, since the region has a fixed size; channels not
    // configured stay 0.
    std::vector<uint8_t> bytes(kMaxChannels, 0);
    for (size_t n = 0; n < std::min(scenario_.channels, kMaxChannels); ++n) {
        bytes[n] = ChannelStatus(n);
    }
    return bytes;
}

std::vector<uint8_t> InstrumentRegisters::ValueBytes() const {
    const size_t channels = std::min(scenario_.channels, kMaxChannels);
    std::vector<uint8_t> bytes(4 * channels);
    for (size_t n = 0; n < channels; ++n) {
        if (const auto& pinned = pinnedChannels_[n]) {
            // Raw bits, so a test can pin patterns that are no ordinary number. The pinned status
            // does not blank the value.
            StoreLe32(bytes, 4 * n, pinned->valueBits);
            continue;
        }
        // Tied to the status, so a channel reported off or faulty never shows a number next to it.
        const bool noValue = (ChannelStatus(n) & (channel_status::kOff | channel_status::kFaulty));
        if (noValue) {
            StoreLe32(bytes, 4 * n, kAbsentBits);
        } else {
            StoreLeFloat(bytes, 4 * n, ChannelValue(n));
        }
    }
    return bytes;
}

std::vector<uint8_t> InstrumentRegisters::EnvironmentBytes() const {
    namespace env = environment;
    EnvironmentReading reading;
    if (pinnedEnvironment_) {
        reading = *pinnedEnvironment_;
    } else {
        const double t = seconds_();
        reading.chamberTemperature = static_cast<float>(22.5 + std::sin(t / 30));
        reading.chamberHumidity = static_cast<float>(45 + 3 * std::cos(t / 40));
        // Loses 1 every 600 seconds, from 87 down to 78, and is back at 87 after 6000.
        reading.batteryCharge = static_cast<uint8_t>(87 - static_cast<int>(t / 600) % 10);
    }
    std::vector<uint8_t> bytes(kEnvironmentBytes);
    StoreLeFloat(bytes, env::kChamberTemperature, reading.chamberTemperature);
    StoreLeFloat(bytes, env::kChamberHumidity, reading.chamberHumidity);
    bytes[env::kBatteryState] = reading.batteryState;
    bytes[env::kBatteryCharge] = reading.batteryCharge;
    StoreLe32(bytes, env::kBatteryVoltage, reading.batteryVoltage);
    StoreLe32(bytes, env::kBatteryTemperature1, static_cast<uint32_t>(reading.batteryTemperature1));
    StoreLe32(bytes, env::kBatteryTemperature2, static_cast<uint32_t>(reading.batteryTemperature2));
    return bytes;
}

void InstrumentRegisters::PinChannel(size_t channel, uint8_t status, uint32_t valueBits) {
    std::lock_guard lock(mutex_);
    // Replaces both the computed status and the value from the next read on. at() throws if the
    // channel is out of range.
    pinnedChannels_.at(channel) = PinnedChannel{status, valueBits};
}

void InstrumentRegisters::PinEnvironment(const EnvironmentReading& reading) {
    std::lock_guard lock(mutex_);
    pinnedEnvironment_ = reading;
}

// Extended firmware sends the entries as 32-bit numbers, capacities included. The short form picks
// first and next of each journal and keeps their low 16 bits.
std::vector<uint8_t> InstrumentRegisters::DescriptorBytes() const {
    if (Extended()) {
        std::vector<uint8_t> bytes(4 * kJournalDescriptorWords);
        for (size_t w = 0; w < kJournalDescriptorWords; ++w) {
            StoreLe32(bytes, 4 * w, journals_[w]);
        }
        return bytes;
    }
    std::vector<uint8_t> bytes(2 * std::size(kShortDescriptorWords));
    for (size_t w = 0; w < std::size(kShortDescriptorWords); ++w) {
        StoreLe16(bytes, 2 * w, static_cast<uint16_t>(journals_[kShortDescriptorWords[w]]));
    }
    return bytes;
}

// Follows writes to either the device block or the address register, so the answer can change
// between two requests.
uint8_t InstrumentRegisters::Unit() const {
    std::lock_guard lock(mutex_);
    return deviceBlock_[kUnitAddressByte];
}

bool InstrumentRegisters::Unlocked() const {
    std::lock_guard lock(mutex_);
    return unlocked_;
}

uint32_t InstrumentRegisters::Clock() const {
    std::lock_guard lock(mutex_);
    return ClockNow();
}

// Returns a copy made under the mutex, so the caller can examine it while requests keep changing
// the original.
RawBlock InstrumentRegisters::DeviceBlock() const {
    std::lock_guard lock(mutex_);
    return deviceBlock_;
}

RawBlock InstrumentRegisters::ChannelBlock(size_t channel) const {
    std::lock_guard lock(mutex_);
    return channelBlocks_.at(channel);
}

std::string InstrumentRegisters::SerialNumber() const {
    std::lock_guard lock(mutex_);
    return serialNumber_;
}

uint32_t InstrumentRegisters::VerificationDate() const {
    std::lock_guard lock(mutex_);
    return verificationDate_;
}

std::array<uint32_t, kJournalDescriptorWords> InstrumentRegisters::JournalDescriptors() const {
    std::lock_guard lock(mutex_);
    return journals_;
}

// Counts each accepted page write, also one that repeats the page already chosen.
size_t InstrumentRegisters::JournalPageWrites() const {
    std::lock_guard lock(mutex_);
    return journalPageWrites_;
}

// The masks of the accepted clear commands, oldest first.
std::vector<uint16_t> InstrumentRegisters::ClearedMasks() const {
    std::lock_guard lock(mutex_);
    return clearedMasks_;
}

}  // namespace sim
