/*
 * Drives a ModbusAsciiMaster through each entry of the sensor vocabulary against a simulated
 * instrument, once over loopback TCP and once over a pseudo-terminal. The fixture joins register
 * memory and a sensor bank to one server, puts an endpoint in front of it and opens the master on
 * that endpoint. An entry's mnemonic picks the channel to select first, and its shape picks the
 * typed call to make. Results are compared with what the bank holds, read directly and not over
 * the link. Further tests mix text with Modbus frames and provoke a refused code and an error
 * answer.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modbus/modbus_ascii_master.h"
#include "modbus/text_fields.h"
#include "sim/modbus_server.h"
#include "sim/register_memory.h"
#include "sim/rtu_endpoint.h"
#include "sim/sensor_bank.h"
#include "sim/tcp_endpoint.h"
#include "tests/transport/link_peers.h"

namespace {

const ModbusTiming kQuick{5, 5, 1, 50, {1000, 300}};
// The bank is built with these codes and the tests send the same ones, so an accepted write means
// that the code matched.
const sim::SimAccessCodes kCodes{"40736158", "615204"};
// The position is the channel number, counted from 1: "Semi" is channel 4, "TcatBrdg" 6 and
// "TcatPWR" 7. ChannelOf relies on this order.
const std::vector<std::string> kTypes{"Elchem",   "Oksik",    "OptoMIP", "Semi",
                                      "SemiCycl", "TcatBrdg", "TcatPWR", "Mystery"};
constexpr uint8_t kUnit = 1;
constexpr uint16_t kClockRegister = 0x0800;

// The channel whose sensor type has a parameter; everything else is on channel 1 (Elchem).
int ChannelOf(std::string_view mnemonic) {
    // A mnemonic missing here falls back to channel 1, so a parameter that only another sensor
    // type has needs a row. "TH" gives 4, "AV" gives 1.
    static const std::map<std::string_view, int> kOwner = {
        {"WH", 4}, {"TG", 4}, {"A1", 4}, {"KT", 4}, {"T0", 4}, {"H0", 4}, {"MG", 4},
        {"MP", 4}, {"PI", 4}, {"R0", 4}, {"LP", 4}, {"LS", 4}, {"S1", 4}, {"S2", 4},
        {"TH", 4}, {"RP", 4}, {"PV", 4}, {"RH", 4}, {"PW", 4}, {"SH", 4}, {"L1", 4},
        {"BB", 6}, {"BR", 6}, {"DZ", 6}, {"DC", 6}, {"CP", 7}, {"DW", 7}};
    const auto found = kOwner.find(mnemonic);
    return found == kOwner.end() ? 1 : found->second;
}

// How many fields the multi-field entries carry.
size_t FieldsOf(std::string_view mnemonic) {
    // Exercise sizes its vector from this before the call. "R0" must stay at two or more, because
    // the ActionResults case compares fields[0] with fields[1].
    static const std::map<std::string_view, size_t> kFields = {
        {"PV", 3}, {"PI", 3}, {"LP", 4}, {"CP", 4}, {"LS", 2}, {"DW", 3}, {"R0", 2}};
    const auto found = kFields.find(mnemonic);
    return found == kFields.end() ? 1 : found->second;
}

std::string Mnemonic(const SensorCommand& c) {
    // Filling in the index first turns "@RRK%u" into "@RRK0", so the two characters after the
    // operation code are "K0" and not "K%". "@RRTH" gives "TH".
    return WithIndex(c.request, 0).substr(3, 2);
}

// The simulated instrument with one sensor of each type, and a command channel to it over
// a loopback socket or a pseudo-terminal.
class SensorChannel : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Two registers holding the same value make the clock read as 0x12341234 whichever
        // register is taken as the low one.
        memory_.Define(kClockRegister, 2, 0x1234);
        sim::ServeSensors(server_, bank_);
        master_.SetTiming(kQuick);
        if (GetParam()) {
            tcp_ = std::make_unique<sim::TcpEndpoint>(server_, 0);
            ASSERT_TRUE(tcp_->Start());
            ASSERT_TRUE(master_.OpenTcp(kUnit, kLoopback, tcp_->Port()));
        } else {
            rtu_ = std::make_unique<sim::RtuEndpoint>(server_);
            ASSERT_TRUE(rtu_->Start());
            // The resolver ignores the port number, so the 1 given to OpenSerial leads to the
            // pseudo-terminal. It has to be set before the port is opened.
            master_.SetPortResolver([this](int) { return rtu_->SlavePath(); });
            ASSERT_TRUE(master_.OpenSerial(1, 115200));
        }
    }
    void TearDown() override {
        // The master lets go of the link before its far end stops. Only one of the two endpoints
        // exists in a run, hence the null checks.
        master_.Close();
        if (tcp_) {
            tcp_->Stop();
        }
        if (rtu_) {
            rtu_->Stop();
        }
    }

    void Select(int channel) {
        // The string goes out as the request and comes back as the instrument's answer. A failed
        // ASSERT leaves only this helper; the calling test carries on.
        std::string text = std::to_string(channel);
        ASSERT_TRUE(master_.SelectChannel(text, false));
        EXPECT_EQ(text, std::to_string(channel));
    }

    std::string Stored(const SensorCommand& c) {
        return bank_.Value(ChannelOf(Mnemonic(c)), Mnemonic(c));
    }

    void Exercise(const SensorCommand& c);

    // Declaration order matters: server_ is constructed from memory_, and SetUp builds the
    // endpoints on server_, so destruction in reverse order takes the master and endpoints down
    // before the server.
    sim::RegisterMemory memory_;
    sim::ModbusServer server_{memory_, kUnit};
    // Half a second passes whenever a sensor looks at the clock, so two calibration points
    // never see the same signal however fast the link is.
    sim::SensorBank bank_{kTypes, kCodes, [t = 0.0]() mutable { return t += 0.5; }};
    std::unique_ptr<sim::TcpEndpoint> tcp_;
    std::unique_ptr<sim::RtuEndpoint> rtu_;
    ModbusAsciiMaster master_;
};

// One typed operation for the entry, with what it must have read back or changed.
void SensorChannel::Exercise(const SensorCommand& c) {
    const std::string mn = Mnemonic(c);
    const std::string& code =
        c.access == SensorAccess::Manufacturer ? kCodes.manufacturer : kCodes.calibration;
    std::vector<std::string> fields(FieldsOf(mn));
    // Starts at a value that is neither 0 nor 1, so the check on it passes only if the call has
    // set it.
    int32_t which = -1;
    // There is no default, so a shape added to SensorShape needs its own case here to be
    // exercised.
    switch (c.shape) {
        case SensorShape::ReadText:
            ASSERT_TRUE(master_.ReadText(c.id, fields[0], false));
            // The bank has no stored text for a measured reading, so there is nothing to compare
            // with and only a non-empty result is required.
            if (Stored(c).empty()) {  // a measured reading
                EXPECT_FALSE(fields[0].empty());
            } else {
                EXPECT_EQ(fields[0], Stored(c));
            }
            break;
        case SensorShape::ReadNumber: {
            uint8_t unit = 0;
            ASSERT_TRUE(master_.ReadNumber(c.id, unit, false));
            EXPECT_EQ(unit, kUnit);
            break;
        }
        case SensorShape::ReadIndexed:
            for (unsigned i = 0; i <= kSensorIndexMax; ++i) {
                ASSERT_TRUE(master_.ReadIndexed(c.id, i, fields[0], false));
                EXPECT_EQ(fields[0], bank_.Value(1, WithIndex("K%u", i)));
            }
            break;
        case SensorShape::ReadFields:
            ASSERT_TRUE(master_.ReadFields(c.id, fields, false));
            // Looking at the last field shows that the answer filled the vector to its end.
            EXPECT_FALSE(fields.back().empty());
            break;
        case SensorShape::ReadEither:
            ASSERT_TRUE(master_.ReadEither(c.id, fields, which, false));
            EXPECT_EQ(which, 0);
            EXPECT_FALSE(fields.back().empty());
            break;
        case SensorShape::WriteValue: {
            // The enum value differs from entry to entry, so a value left in the bank by an
            // earlier write cannot pass for this one.
            const std::string sent = std::to_string(static_cast<int>(c.id));  // one per entry
            std::string value = sent;
            ASSERT_TRUE(master_.WriteValue(c.id, code, value, false));
            EXPECT_EQ(value, sent);
            EXPECT_EQ(Stored(c), sent);
            break;
        }
        case SensorShape::WriteNumber: {
            // The value travels with one decimal: 12.345 is stored as "12.3", and the variable is
            // overwritten with what was read back.
            float value = 12.345F;
            ASSERT_TRUE(master_.WriteNumber(c.id, code, value, false));
            EXPECT_FLOAT_EQ(value, 12.3F);
            EXPECT_EQ(Stored(c), "12.3");
            break;
        }
        case SensorShape::WriteFields: {
            for (size_t i = 0; i < fields.size(); ++i) {
                // Distinct values "1", "2", "3" reveal swapped fields. The copy below is needed
                // because the call overwrites the vector with the answer.
                fields[i] = std::to_string(i + 1);
            }
            const std::vector<std::string> sent = fields;
            ASSERT_TRUE(master_.WriteFields(c.id, code, fields, false));
            EXPECT_EQ(fields, sent);
            break;
        }
        case SensorShape::ActionResults:
            ASSERT_TRUE(master_.ActionResults(c.id, code, "20", fields, false));
            EXPECT_EQ(fields[0], fields[1]);  // at 20 degrees both resistances agree
            break;
        case SensorShape::WriteIndexed:
            for (unsigned i = 0; i <= kSensorIndexMax; ++i) {
                // Set anew for each index, since the call replaces it with the answer.
                std::string value = "0.5";
                ASSERT_TRUE(master_.WriteIndexed(c.id, i, code, value, false));
                EXPECT_EQ(bank_.Value(1, WithIndex("K%u", i)), "0.5");
            }
            break;
        case SensorShape::WriteFlag:
            EXPECT_TRUE(master_.WriteFlag(c.id, code));
            break;
        case SensorShape::SelectChannel:
            // ChannelOf yields only 1, 4, 6 or 7, so finding 2 proves that this call made the
            // change. The test loop selects again before the next entry.
            Select(2);
            EXPECT_EQ(bank_.SelectedChannel(), 2);
            break;
        case SensorShape::List: {
            std::vector<std::string> items;
            ASSERT_TRUE(master_.ReadList(items, false));
            ASSERT_FALSE(items.empty());
            EXPECT_EQ(items.front(), "Elchem");
            break;
        }
        case SensorShape::SemicolonFields: {
            std::array<std::string, 3> log;
            ASSERT_TRUE(master_.ReadSemicolonFields(code, log, false));
            EXPECT_FALSE(log[2].empty());
            break;
        }
    }
}

TEST_P(SensorChannel, EveryVocabularyEntryRoundTrips) {
    // All entries run on one fixture, so earlier writes stay in the bank. A failed ASSERT inside
    // Exercise ends that entry only, and the trace names its request.
    for (const SensorCommand& c : SensorCommands()) {
        SCOPED_TRACE(std::string(c.request));
        Select(ChannelOf(Mnemonic(c)));
        Exercise(c);
    }
}

// Text lines and Modbus frames share the link; neither is taken for the other.
TEST_P(SensorChannel, TextAndModbusShareTheLink) {
    for (int round = 0; round < 3; ++round) {
        Select(7);
        std::array<std::string, 2> heaters;
        int32_t which = -1;
        // ReadEither also succeeds on the error form, so this asks only that a text answer arrives
        // intact between the Modbus reads.
        ASSERT_TRUE(master_.ReadEither(SensorCmd::RRTH, heaters, which, false));
        uint32_t clock = 0;
        ASSERT_TRUE(master_.ReadDateTime(kUnit, clock, false));
        EXPECT_EQ(clock, 0x12341234U);
        std::string type;
        ASSERT_TRUE(master_.ReadText(SensorCmd::RRKS, type, false));
        EXPECT_EQ(type, "TcatPWR");
    }
}

TEST_P(SensorChannel, WrongAccessCodeChangesNothing) {
    Select(1);
    const std::string before = bank_.Value(1, "AV");
    std::string value = "0";
    // A refused write returns false and clears the value, while the bank keeps the old one.
    EXPECT_FALSE(master_.WriteValue(SensorCmd::WCAV, kCodes.manufacturer, value, false));
    EXPECT_EQ(value, "");
    EXPECT_EQ(bank_.Value(1, "AV"), before);
    std::string rest;
    // Command returns true even here, because it hands over whatever the instrument answered; the
    // refusal is seen only in the text.
    EXPECT_TRUE(master_.Command("@WCAV 1,0", "", rest, false));
    EXPECT_EQ(rest, sim::kSimAccessDenied);
}

TEST_P(SensorChannel, ErrorFormOfAMissingReading) {
    Select(1);
    std::array<std::string, 2> fields;
    int32_t which = -1;
    // Channel 1 has no "TH" parameter, so the second form answers: which becomes 1, the first
    // string takes the error's content and the second stays empty.
    ASSERT_TRUE(master_.ReadEither(SensorCmd::RRTH, fields, which, false));
    EXPECT_EQ(which, 1);
    EXPECT_FALSE(fields[0].empty());
    EXPECT_TRUE(fields[1].empty());
}

// The parameter is what SetUp reads: true opens TCP, false the pseudo-terminal. The generator
// turns it into a readable test name.
INSTANTIATE_TEST_SUITE_P(Links, SensorChannel, ::testing::Values(true, false),
                         [](const auto& link) { return link.param ? "Tcp" : "Pty"; });

}  // namespace
