/*
 * Drives ModbusAsciiMaster against a scripted sensor on a pseudo-terminal and checks the lines it
 * sends, the answers it accepts and what it leaves in its outputs. A test hands ScriptedChannel
 * its answers in order; the channel opens the master on the slave side and gives the other side to
 * a ScriptedPeer, which uses up one entry per request received. An entry is therefore tied to an
 * attempt, not to a call, so a retry takes the next one. Sent() then shows what reached the wire,
 * and TraceFile supplies a path for the tests of the exchange log.
 */
#include "modbus/modbus_ascii_master.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/transport/link_peers.h"

namespace {

// Pauses of a few milliseconds, so that the tests in which the sensor stays silent end quickly.
const ModbusTiming kQuick{5, 5, 1, 50, {}};

Bytes ToBytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}
// The sensor's lines end in CR LF in both directions, so this serves for scripted answers as well
// as for expected requests.
std::string Line(std::string_view text) {
    return std::string(text) + "\r\n";
}

// A command channel on a pseudo-terminal whose sensor side the test scripts: each request
// is answered by the next entry of answers, in chunks; no entry left means silence.
class ScriptedChannel {
public:
    // The port number given to OpenSerial means nothing here, because the resolver turns it into
    // the path of the slave side. The master opens that side before the peer takes over the other
    // one. The resolver captures this, so a channel has to stay where it was built.
    explicit ScriptedChannel(std::vector<std::vector<std::string>> answers) {
        master.SetTiming(kQuick);
        master.SetPortResolver([this](int) { return pty.SlavePath(); });
        opened = master.OpenSerial(1, 115200);
        peer = ScriptedPeer::OnFd(pty.ReleaseMaster(),
                                  [answers = std::move(answers)](const Bytes&, int i) {
                                      PeerReply reply;
                                      // The gap between chunks is longer than the 5 ms pauses of
                                      // kQuick, so a split answer can reach the master in more
                                      // than one read.
                                      reply.gapMs = 20;
                                      // The peer counts requests from 0. Past the last entry, or
                                      // at an entry without chunks, the reply stays empty and the
                                      // master hears nothing.
                                      if (static_cast<size_t>(i) < answers.size()) {
                                          for (const std::string& chunk : answers[i]) {
                                              reply.chunks.push_back(ToBytes(chunk));
                                          }
                                      }
                                      return reply;
                                  });
    }

    // Gives the requests as text with their CR LF still attached, so expected values are built
    // with Line().
    std::vector<std::string> Sent() const {
        std::vector<std::string> lines;
        for (const Bytes& request : peer->Requests()) {
            lines.emplace_back(request.begin(), request.end());
        }
        return lines;
    }

    // Members are destroyed in reverse order: the peer goes first, then the master, and the
    // pseudo-terminal that both use goes last.
    PtyPair pty;
    ModbusAsciiMaster master;
    bool opened = false;
    std::unique_ptr<ScriptedPeer> peer;
};

// Names a trace file without creating it, so Exists() tells whether a master opened it. The
// destructor removes the file, and a path at which nothing was created is no error there.
class TraceFile {
public:
    TraceFile() {
        // The process id keeps test processes running side by side apart; the counter keeps
        // several files of one process apart.
        path_ = std::filesystem::temp_directory_path() /
                ("trace_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    }
    ~TraceFile() { std::filesystem::remove(path_); }
    std::string Path() const { return path_.string(); }
    bool Exists() const { return std::filesystem::exists(path_); }
    std::vector<std::string> Lines() const {
        std::ifstream in(path_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

TEST(ModbusAsciiMaster, WithoutLinkNothingIsSent) {
    ModbusAsciiMaster master;
    const uint8_t* answer = nullptr;
    // Starts at a value other than 0 so that the test can see the failed exchange reset it.
    int32_t length = 7;
    const uint8_t text[] = {'@', 'R', 'R', 'I', 'D'};
    EXPECT_EQ(master.ExchangeText(1, text, 5, answer, length, true), ModbusStatus::NotOpen);
    EXPECT_EQ(length, 0);
    std::string rest;
    EXPECT_FALSE(master.Command("@RRID", "@RAID", rest, true));
}

TEST(ModbusAsciiMaster, UnitAddressRequestIsSevenBytes) {
    ScriptedChannel channel({{Line("@RAID 17")}});
    ASSERT_TRUE(channel.opened);
    uint8_t unit = 0;
    ASSERT_TRUE(channel.master.ReadNumber(SensorCmd::RRID, unit, false));
    EXPECT_EQ(unit, 17);
    ASSERT_EQ(channel.peer->Requests().size(), 1u);
    // The five characters of "@RRID" followed by CR LF, with no blank or other filler between
    // them.
    EXPECT_EQ(channel.peer->Requests()[0], Bytes({0x40, 0x52, 0x52, 0x49, 0x44, 0x0D, 0x0A}));
}

// Answers to "@RRID" read as a number: what is accepted and what is not.
TEST(ModbusAsciiMaster, AnswersMatchTheirPrefixExactly) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        bool ok;
        uint8_t unit;
    };
    // The number is cut to the eight bits of the output: 259 is 256 + 3 and gives 3, and -2 gives
    // 256 - 2 = 254, with the x behind it ending the number. In the last row a byte follows the CR
    // LF, so the received bytes do not end with the line end and the answer does not count as
    // complete.
    const Case cases[] = {
        {"value", {Line("@RAID 17")}, true, 17},
        {"low eight bits", {Line("@RAID 259")}, true, 3},
        {"digits end the number", {Line("@RAID -2x")}, true, 254},
        {"prefix alone", {Line("@RAID")}, false, 0},
        {"blank in front", {Line(" @RAID 5")}, false, 0},
        {"other letter case", {Line("@raid 5")}, false, 0},
        {"split inside the prefix", {"@RA", Line("ID 23")}, true, 23},
        {"split before CR LF", {"@RAID 42\r", "\n"}, true, 42},
        {"CR LF inside one read", {"@RAID 7\r\n8"}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChannel channel({c.chunks});
        uint8_t unit = 0;
        EXPECT_EQ(channel.master.ReadNumber(SensorCmd::RRID, unit, false), c.ok);
        EXPECT_EQ(unit, c.unit);
    }
}

TEST(ModbusAsciiMaster, AnswerLengthIsBoundedBy256Bytes) {
    // 6 characters of prefix and blank plus 248 make 254, and with CR LF exactly 256 bytes. The
    // second answer has one character more, 257 bytes in all, and fails.
    const std::string longest = "@RAIM " + std::string(248, 'x');  // 254 characters
    ScriptedChannel channel({{Line(longest)}, {Line(longest + "y")}});
    std::string value;
    ASSERT_TRUE(channel.master.ReadText(SensorCmd::RRIM, value, false));
    EXPECT_EQ(value, std::string(248, 'x'));
    EXPECT_FALSE(channel.master.ReadText(SensorCmd::RRIM, value, false));
}

TEST(ModbusAsciiMaster, AnswerWithoutLineEndCostsEveryAttempt) {
    // Without retry the first call uses up only the first entry and fails. The second call meets
    // another unended line, repeats the request and gets the third entry, which makes three equal
    // requests in all.
    ScriptedChannel channel({{"@RAIS 1"}, {"@RAIS 2"}, {Line("@RAIS 3")}});
    std::string value;
    EXPECT_FALSE(channel.master.ReadText(SensorCmd::RRIS, value, false));
    EXPECT_TRUE(channel.master.ReadText(SensorCmd::RRIS, value, true));  // 2nd attempt, then 3rd
    EXPECT_EQ(value, "3");
    EXPECT_EQ(channel.Sent(), std::vector<std::string>(3, Line("@RRIS")));
}

TEST(ModbusAsciiMaster, FieldsAndErrorForms) {
    // The entries are used in the order of the calls below, so a new call needs its answer at the
    // same position in this list.
    ScriptedChannel channel({{Line("@RAPV 0.1 , 3.3,1.25")},
                             {Line("@RAPV ,3.3,1.25")},
                             {Line("@RAPI 1,2")},
                             {Line("@ERTH 63,42")},
                             {Line("@RATH 350.5,349.0")},
                             {Line("@RADT 12.5,7")}});
    std::array<std::string, 3> three;
    ASSERT_TRUE(channel.master.ReadFields(SensorCmd::RRPV, three, false));
    // Blanks around a field are dropped, so " 0.1 " arrives as "0.1". The next two answers fail:
    // one has an empty first field, the other two fields where three are asked for.
    EXPECT_EQ(three, (std::array<std::string, 3>{"0.1", "3.3", "1.25"}));
    EXPECT_FALSE(channel.master.ReadFields(SensorCmd::RRPV, three, false));
    EXPECT_FALSE(channel.master.ReadFields(SensorCmd::RRPI, three, false));
    std::array<std::string, 2> two;
    int32_t which = -1;
    ASSERT_TRUE(channel.master.ReadEither(SensorCmd::RRTH, two, which, false));
    // The index tells which form came: 1 for the "@ER" form, 0 for the "@RA" form. In the error
    // form "63,42" it is the 42 that lands in the first field.
    EXPECT_EQ(which, 1);
    EXPECT_EQ(two[0], "42");
    ASSERT_TRUE(channel.master.ReadEither(SensorCmd::RRTH, two, which, false));
    EXPECT_EQ(which, 0);
    EXPECT_EQ(two, (std::array<std::string, 2>{"350.5", "349.0"}));
    // With room for one field nothing is split off, and the comma stays part of the text.
    std::array<std::string, 1> whole;
    ASSERT_TRUE(channel.master.ReadEither(SensorCmd::RRDT, whole, which, false));
    EXPECT_EQ(whole[0], "12.5,7");
}

TEST(ModbusAsciiMaster, HeaterLogLinesAndRawAnswers) {
    ScriptedChannel channel({{Line("351.2;48;12.5")}, {Line("@ERAC")}, {Line(" raw answer ")}, {}});
    std::array<std::string, 3> fields;
    ASSERT_TRUE(channel.master.ReadSemicolonFields("135790", fields, false));
    EXPECT_EQ(fields, (std::array<std::string, 3>{"351.2", "48", "12.5"}));
    // "@ERAC" has no semicolon fields, so the read fails although a whole line arrived.
    EXPECT_FALSE(channel.master.ReadSemicolonFields("135790", fields, false));
    std::string answer = "old";
    ASSERT_TRUE(channel.master.CommandRaw("@XXYY", answer));
    // A raw answer loses its CR LF but keeps its blanks, unlike the fields read above.
    EXPECT_EQ(answer, " raw answer ");
    // The last entry has no chunks, so this command meets silence, and the text of the previous
    // answer must not remain in the output.
    EXPECT_FALSE(channel.master.CommandRaw("@XXYY", answer));
    EXPECT_EQ(answer, "");
    EXPECT_EQ(channel.Sent()[0], Line("@WCL1 135790,1"));
}

// Inputs that are missing, or an entry of another shape, send nothing.
TEST(ModbusAsciiMaster, MissingInputsSendNothing) {
    // No answers are scripted, so the calls would fail after sending too. The empty Sent() at the
    // end is what proves that nothing went out.
    ScriptedChannel channel({});
    ModbusAsciiMaster& m = channel.master;
    std::string empty;
    std::string value = "5";
    float number = 1;
    std::array<std::string, 2> filled{"1", "2"};
    std::array<std::string, 2> gap{"1", ""};
    std::array<std::string, 3> log;
    EXPECT_FALSE(m.WriteValue(SensorCmd::WCAV, "", value, true));
    EXPECT_FALSE(m.WriteValue(SensorCmd::WCAV, "135790", empty, true));
    EXPECT_FALSE(m.WriteNumber(SensorCmd::WCCL, "", number, true));
    EXPECT_FALSE(m.WriteFields(SensorCmd::WCLS, "135790", gap, true));
    EXPECT_FALSE(m.ActionResults(SensorCmd::CSR0, "135790", "", filled, true));
    EXPECT_FALSE(m.WriteIndexed(SensorCmd::WCK, 5, "135790", value, true));
    EXPECT_FALSE(m.ReadIndexed(SensorCmd::RRK, 5, value, true));
    EXPECT_FALSE(m.WriteFlag(SensorCmd::WMMC, ""));
    EXPECT_FALSE(m.SelectChannel(empty, true));
    EXPECT_FALSE(m.ReadSemicolonFields("", log, true));
    EXPECT_FALSE(m.ReadText(SensorCmd::WMIS, value, true));  // a write is not a read
    EXPECT_FALSE(m.WriteValue(SensorCmd::RRAV, "135790", value, true));
    // The temporary int32_t lives until the end of the full expression, long enough for the
    // reference parameter.
    EXPECT_FALSE(m.ReadEither(SensorCmd::RRPV, filled, *std::make_unique<int32_t>(), true));
    EXPECT_TRUE(channel.Sent().empty());
}

// Whoever built it, a request that is not one line the sensor takes stays unsent: a line
// break would hand the rest to the sensor as a command of its own.
TEST(ModbusAsciiMaster, LinesTheSensorCannotTakeAreNeverSent) {
    // Answers are ready, so a line that did go out could be answered instead of failing by
    // silence.
    ScriptedChannel channel({{Line("@RAIM x")}, {Line("@RAID 1")}});
    std::string name = "Tarvik\r\n@WCCD 135790,01:01:24";
    std::string answer;
    EXPECT_FALSE(channel.master.WriteValue(SensorCmd::WMIM, "87654321", name, false));
    // A lone LF is enough to have the line refused; it need not be a full CR LF.
    EXPECT_FALSE(channel.master.CommandRaw("@RRID\n@RRKS", answer));
    // 1 + 254 characters and CR LF make 257 bytes, one more than the 256 that bound an answer.
    EXPECT_FALSE(channel.master.CommandRaw("@" + std::string(254, 'R'), answer));
    EXPECT_TRUE(channel.Sent().empty());
}

TEST(ModbusAsciiMaster, TraceMasksTheAccessCode) {
    ScriptedChannel channel({{Line("@RAIS 00001234")}, {}});
    TraceFile trace;
    TraceFile second;
    ASSERT_TRUE(channel.master.OpenTrace(trace.Path()));
    ASSERT_TRUE(channel.master.OpenTrace(second.Path()));  // keeps the first file
    EXPECT_FALSE(second.Exists());
    std::string serial = "00001234";
    ASSERT_TRUE(channel.master.WriteValue(SensorCmd::WMIS, "87654321", serial, false));
    std::string rest;
    // The second entry is empty, so this exchange is logged with its request alone, without an
    // arrow and an answer.
    EXPECT_FALSE(channel.master.Command("@RRIS", "@RAIS", rest, false));
    channel.master.CloseTrace();
    // Runs after CloseTrace, so it must add no third line to the file.
    EXPECT_FALSE(channel.master.Command("@RRSS", "@RASS", rest, false));

    // The code is masked in the trace only; the sensor gets it in full.
    EXPECT_EQ(channel.Sent()[0], Line("@WMIS 87654321,00001234"));
    const std::vector<std::string> lines = trace.Lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::string stamp = R"(\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2} )";
    // The pattern takes one or more asterisks, so the test does not fix how many stand for the
    // code.
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(stamp + R"(@WMIS \*+,00001234 -> @RAIS 00001234)")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + "@RRIS"))) << lines[1];
}

// An open trace belongs to one master at a time, even within one process, and CloseTrace frees the
// path for the next.
TEST(ModbusAsciiMaster, TraceRefusesAFileHeldByAnotherChannel) {
    TraceFile trace;
    ModbusAsciiMaster first;
    ModbusAsciiMaster second;
    ASSERT_TRUE(first.OpenTrace(trace.Path()));
    EXPECT_FALSE(second.OpenTrace(trace.Path()));
    first.CloseTrace();
    EXPECT_TRUE(second.OpenTrace(trace.Path()));
}

}  // namespace
