/*
 * Drives the simulated instrument straight through its register Read and Write, with no link or
 * framing between. A test first adjusts the scenario, then calls Make to build the instrument, and
 * calls Unlock before writes that need the device code. Both accesses return 0 or a Modbus
 * exception code, and time moves only when a test sets now. Words and Bytes turn register lists
 * into byte sequences and back, high byte first.
 */
#include "sim/instrument_registers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "sim/byte_order.h"
#include "sim/journal_records.h"
#include "sim/modbus_codes.h"

namespace {

using namespace sim;  // the instrument's own map and byte order

using sim::InstrumentRegisters;
using sim::InstrumentScenario;

// In hexadecimal 0x65E7261B, the two halves the clock test expects in its registers.
constexpr uint32_t kClockStart = 1709647387;

// Register images of byte sequences, as a Modbus master sends them.
std::vector<uint16_t> Words(std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> b(bytes);
    std::vector<uint16_t> words;
    // Pairs bytes high first, so {5, 0} becomes 0x0500. An odd last byte would be left out, so
    // pass an even number.
    for (size_t k = 0; k + 1 < b.size(); k += 2) {
        words.push_back(static_cast<uint16_t>(b[k] << 8 | b[k + 1]));
    }
    return words;
}

std::vector<uint8_t> Bytes(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w));
    }
    return bytes;
}

class InstrumentRegistersTest : public ::testing::Test {
protected:
    InstrumentRegistersTest() { scenario.deviceCode = "secret12345"; }

    // emplace destroys an earlier instrument first, so a test may change the scenario and call
    // this again. The lambda reads now at each call, which lets a test move the time without
    // waiting.
    InstrumentRegisters& Make() {
        registers.emplace(
            scenario, [this] { return now.load(); }, kClockStart);
        return *registers;
    }
    // Checks the return code as well. When a refusal is expected, the returned values mean
    // nothing.
    std::vector<uint16_t> Read(uint16_t start, size_t count, uint8_t expected = 0) {
        std::vector<uint16_t> values(count);
        EXPECT_EQ(registers->Read(start, values), expected) << std::hex << start;
        return values;
    }
    // The first register is 1 to unlock; 0 there locks again. "secret1" and last make up the eight
    // characters, so any last but '2' gives a wrong code.
    uint8_t Unlock(char last = '2') {
        // 0x00, 0x01, then the first eight characters of the code
        return registers->Write(reg::kWriteLock,
                                Words({0, 1, 's', 'e', 'c', 'r', 'e', 't', '1', uint8_t(last)}));
    }

    InstrumentScenario scenario;
    std::atomic<double> now{0};
    // Empty until Make runs; Read and Unlock dereference it, so Make has to come first.
    std::optional<InstrumentRegisters> registers;
};

TEST_F(InstrumentRegistersTest, ClockRunsAndKeepsWhatIsWritten) {
    Make();
    EXPECT_EQ(Read(reg::kClock, 2), (std::vector<uint16_t>{0x261B, 0x65E7}));  // low first
    now = 61.5;
    // Only whole seconds count: 61.5 gives 61.
    EXPECT_EQ(registers->Clock(), kClockStart + 61);
    ASSERT_EQ(Unlock(), 0);
    // Low register first, so this sets 0x00010002. The clock then runs on from the moment of the
    // write, ten seconds by the next check.
    ASSERT_EQ(registers->Write(reg::kClock, std::vector<uint16_t>{0x0002, 0x0001}), 0);
    now = 71.5;
    EXPECT_EQ(registers->Clock(), 0x00010002u + 10);
}

TEST_F(InstrumentRegistersTest, WritesNeedTheDeviceCode) {
    Make();
    const std::vector<uint16_t> date = {0x1234, 0x5678};
    // A locked register answers as an illegal function, a wrong code as an illegal data value.
    EXPECT_EQ(registers->Write(reg::kVerificationDate, date), sim::kIllegalFunction);
    EXPECT_EQ(Unlock('X'), sim::kIllegalDataValue);  // eighth character differs
    EXPECT_FALSE(registers->Unlocked());
    EXPECT_EQ(registers->Write(reg::kVerificationDate, date), sim::kIllegalFunction);
    ASSERT_EQ(Unlock(), 0);
    EXPECT_EQ(registers->Write(reg::kVerificationDate, date), 0);
    EXPECT_EQ(registers->VerificationDate(), 0x56781234u);
    // Locking needs no matching code.
    ASSERT_EQ(registers->Write(reg::kWriteLock, Words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), 0);
    EXPECT_EQ(registers->Write(reg::kVerificationDate, date), sim::kIllegalFunction);
}

TEST_F(InstrumentRegistersTest, UnitAddressMovesThroughItsRegisterAndTheDeviceBlock) {
    scenario.unit = 5;
    Make();
    // The address byte is the high half of its register, so unit 5 reads as 0x0500.
    EXPECT_EQ(Read(reg::kDeviceBlock, 32)[kUnitAddressByte / 2], 5 << 8);
    ASSERT_EQ(Unlock(), 0);
    ASSERT_EQ(registers->Write(reg::kUnitAddress, std::vector<uint16_t>{17}), 0);
    EXPECT_EQ(registers->Unit(), 17);
    EXPECT_EQ(registers->DeviceBlock()[kUnitAddressByte], 17);

    std::vector<uint8_t> block = Bytes(Read(reg::kDeviceBlock, 32));
    block[kUnitAddressByte] = 33;
    StoreLe32(block, 4 * kSleepDelayWord, 12);
    std::vector<uint16_t> words(32);
    // Words takes only a literal list, so the changed block is packed back into registers here.
    for (size_t k = 0; k < 32; ++k) {
        words[k] = static_cast<uint16_t>(block[2 * k] << 8 | block[2 * k + 1]);
    }
    ASSERT_EQ(registers->Write(reg::kDeviceBlock, words), 0);
    EXPECT_EQ(registers->Unit(), 33);
    EXPECT_EQ(LoadLe32(registers->DeviceBlock(), 4 * kSleepDelayWord), 12u);

    // Addresses outside 1..247 are refused and change nothing.
    EXPECT_EQ(registers->Write(reg::kUnitAddress, std::vector<uint16_t>{0}),
              sim::kIllegalDataValue);
    EXPECT_EQ(registers->Write(reg::kUnitAddress, std::vector<uint16_t>{248}),
              sim::kIllegalDataValue);
    EXPECT_EQ(registers->Unit(), 33);
}

TEST_F(InstrumentRegistersTest, ChannelBlocksAreRecordAddressedAndKeepWrites) {
    scenario.channels = 3;
    Make();
    // Each address from kChannelBlock on names a whole record of 32 registers, not a single
    // register: + 2 is the third channel's block, not its third register.
    EXPECT_EQ(Bytes(Read(reg::kChannelBlock + 2, 32))[channel_block::kMarker], 255);
    Read(reg::kChannelBlock + 3, 32, sim::kIllegalDataAddress);  // no fourth channel
    Read(reg::kChannelBlock + 1, 33, sim::kIllegalDataAddress);  // more than one record

    ASSERT_EQ(Unlock(), 0);
    std::vector<uint16_t> block = Read(reg::kChannelBlock + 1, 32);
    block[channel_block::kPolling / 2] = 0x0000;  // bytes 4 and 5: polling and auto-calibration
    ASSERT_EQ(registers->Write(reg::kChannelBlock + 1, block), 0);
    EXPECT_EQ(Read(reg::kChannelBlock + 1, 32), block);
    // The status has one byte per channel and the values four, so index 1 and offset 4 both belong
    // to the second channel, whose polling was just switched off.
    EXPECT_EQ(Bytes(Read(reg::kChannelStatus, 4))[1], channel_status::kOff);
    EXPECT_TRUE(IsAbsent(LoadLeFloat(Bytes(Read(reg::kChannelValues, 6)), 4)));
}

TEST_F(InstrumentRegistersTest, FirmwareChoosesIdentificationAndDescriptorForm) {
    scenario = sim::BasicFirmware(scenario);
    Make();
    EXPECT_LE(LoadLe32(Bytes(Read(reg::kVersionNumber, 2)), 0), kExtendedJournalVersion);
    const std::vector<uint8_t> text = Bytes(Read(reg::kVersionText, 8));
    // Reads up to the first zero byte, which the 16 bytes must therefore contain. The serial
    // number below fills all of its 8 bytes and is taken by length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data())), scenario.versionText);
    const std::vector<uint8_t> serial = Bytes(Read(reg::kSerialNumber, 4));
    EXPECT_EQ(std::string(serial.begin(), serial.end()), "TM240017");
    // Short descriptors: first and next of each journal as 16-bit words.
    const std::vector<uint8_t> shortForm = Bytes(Read(reg::kJournalDescriptors, 6));
    // Offsets 2 and 6 are the next indexes of the first and second journals.
    EXPECT_EQ(LoadLe16(shortForm, 2), 120);
    EXPECT_EQ(LoadLe16(shortForm, 6), 3000);
    Read(reg::kJournalDescriptors, 18, sim::kIllegalDataAddress);

    scenario = sim::ExtendedFirmware(scenario);
    Make();
    EXPECT_GT(LoadLe32(Bytes(Read(reg::kVersionNumber, 2)), 0), kExtendedJournalVersion);
    const std::vector<uint8_t> longForm = Bytes(Read(reg::kJournalDescriptors, 18));
    // The long form has first, next and capacity for each journal as 32-bit words, nine in 18
    // registers; word 5 is the second journal's capacity.
    EXPECT_EQ(LoadLe32(longForm, 4 * 5), 16000u);  // measurements capacity
}

TEST_F(InstrumentRegistersTest, ClearCommandEmptiesTheMaskedJournalsAndStaysBusyAWhile) {
    Make();
    ASSERT_EQ(Unlock(), 0);
    // {5, mask 0b101} as little-endian words
    ASSERT_EQ(registers->Write(reg::kCommand, Words({5, 0, 0x05, 0})), 0);
    EXPECT_EQ(Read(reg::kCommand, 2), Words({5, 0, 0x05, 1}));  // argument high byte 1: busy
    std::vector<uint16_t> idle;
    // The time stands still here, so the busy mark has to go away through the reads themselves,
    // within ten of them.
    for (int reads = 0; reads < 10 && idle != Words({5, 0, 0x05, 0}); ++reads) {
        idle = Read(reg::kCommand, 2);
    }
    EXPECT_EQ(idle, Words({5, 0, 0x05, 0}));
    const auto journals = registers->JournalDescriptors();
    // A journal is empty when its first and next are equal. Mask 0b101 selects the first and
    // third, leaving the second alone.
    EXPECT_EQ(journals[0], journals[1]);  // events emptied
    EXPECT_NE(journals[3], journals[4]);  // measurements kept
    EXPECT_EQ(journals[6], journals[7]);  // averages emptied
    // A mask of 0 clears nothing.
    ASSERT_EQ(registers->Write(reg::kCommand, Words({5, 0, 0, 0})), 0);
    EXPECT_EQ(registers->ClearedMasks(), (std::vector<uint16_t>{0x05}));
}

TEST_F(InstrumentRegistersTest, DemoChannelsShowThresholdsAFaultAndASwitchedOffChannel) {
    scenario.demo = true;
    Make();
    now = 15;  // the second channel's value at its peak, above both upper thresholds
    const std::vector<uint8_t> status = Bytes(Read(reg::kChannelStatus, 4));
    const std::vector<uint8_t> values = Bytes(Read(reg::kChannelValues, 8));
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], channel_status::kThresholdExceeded | channel_status::kThreshold2);
    EXPECT_EQ(status[2], channel_status::kFaulty);
    EXPECT_EQ(status[3], channel_status::kOff);
    EXPECT_FALSE(IsAbsent(LoadLeFloat(values, 0)));
    EXPECT_GT(LoadLeFloat(values, 4), 50.f);
    // A faulty channel and a switched-off one both show an absent value; offsets 8 and 12 are the
    // third and fourth channels.
    EXPECT_TRUE(IsAbsent(LoadLeFloat(values, 8)));
    EXPECT_TRUE(IsAbsent(LoadLeFloat(values, 12)));
    now = 45;  // at its lowest: below the thresholds
    EXPECT_EQ(Bytes(Read(reg::kChannelStatus, 4))[1], 0);

    const std::vector<uint8_t> environment = Bytes(Read(reg::kEnvironment, 11));
    EXPECT_FALSE(IsAbsent(LoadLeFloat(environment, environment::kChamberTemperature)));
    // LoadLe32 returns an unsigned number, so the cast is needed to get the negative value back.
    EXPECT_EQ(static_cast<int32_t>(LoadLe32(environment, environment::kBatteryTemperature2)), -100);
}

}  // namespace

namespace {

TEST_F(InstrumentRegistersTest, JournalWindowsServeWholeRecordsOfTheUsedPart) {
    // With first 570, next 4 and capacity 576, the events fill 570 to 575 and then 0 to 3: 6 + 4 =
    // 10 records, at positions 0 to 9.
    scenario.journals = {570, 4, 576, 0, 3, 16000, 0, 0, 64};  // events wrap
    Make();
    using sim::Journal;
    // Index 570 is the oldest event, index 3 the newest (position 9); 4 and on are unused.
    EXPECT_EQ(Bytes(Read(reg::kEventRecords + 570, 8)), sim::JournalRecord(Journal::Events, 0));
    EXPECT_EQ(Bytes(Read(reg::kEventRecords + 3, 8)), sim::JournalRecord(Journal::Events, 9));
    EXPECT_EQ(Bytes(Read(reg::kEventRecords + 4, 8)), std::vector<uint8_t>(16, 0xFF));
    // Two measurement records per time: channels 1-5, then 6-8 with two empty values.
    const std::vector<uint8_t> second = Bytes(Read(reg::kMeasurementRecords + 1, 16));
    EXPECT_EQ(LoadLe32(second, 24) >> 24, 5u);
    EXPECT_EQ(LoadLe32(second, 16), kAbsentBits);
    // Sixteen registers are two event records; the first is 575, the last there is, and the second
    // would be 576.
    Read(reg::kEventRecords + 575, 16, sim::kIllegalDataAddress);  // past the capacity
    Read(reg::kEventRecords, 12, sim::kIllegalDataAddress);        // not whole records
}

TEST_F(InstrumentRegistersTest, ExtendedFirmwarePagesItsJournalsWithoutTheWriteLock) {
    scenario = sim::ExtendedFirmware(scenario);
    scenario.journals = {0, 0x3010, 0x3020, 0, 0, 16000, 0, 0, 64};
    Make();
    // Sent high byte first, these registers give the bytes 00 30 00 00, which as a little-endian
    // number are 0x3000.
    const std::vector<uint16_t> page = {0x0030, 0x0000};  // 0x3000, low register first
    EXPECT_EQ(registers->Write(reg::kJournalPage, page), 0);
    EXPECT_EQ(registers->JournalPageWrites(), 1u);
    // The page is added to the address, so + 5 reaches index 0x3005; with first at 0, the position
    // is the same number.
    EXPECT_EQ(Bytes(Read(reg::kEventRecords + 5, 8)),
              sim::JournalRecord(sim::Journal::Events, 0x3005));
    // 0x3000 + 0x20 is 0x3020, equal to the capacity and so the first index outside.
    Read(reg::kEventRecords + 0x20, 8, sim::kIllegalDataAddress);  // beyond the capacity
}

}  // namespace
