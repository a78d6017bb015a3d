// The request frames the device operations put on the wire, byte for byte, as a relay
// between the device interface and the simulated instrument sees them. The frames below are
// written out by hand from the instrument's register map, the Modbus framings and the sensor
// command texts, not from the tool's own tables, so that a wrong register address or
// command text fails here even where a peer with the same mistake would answer it.
//
// Each case of the operations runs on a fresh link, so the Modbus TCP transaction ids count
// from 1 and the frames are compared whole, transaction id included. Every request text of
// the sensor vocabulary is then sent once by its typed operation of the command channel; a
// text line travels bare on either link, so its frame is the line itself.
#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string_view>

#include "tests/device/sim_instrument.h"
#include "tests/device/wire_relay.h"

namespace {

using Bytes = std::vector<uint8_t>;

// "07 04 31 16" as bytes.
Bytes Hex(std::string_view text) {
    Bytes bytes;
    for (size_t i = 0; i < text.size(); i += 3) {
        bytes.push_back(
            static_cast<uint8_t>(std::stoul(std::string(text.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

// A text line exactly as written, line end included.
Bytes Text(std::string_view line) {
    return Bytes(line.begin(), line.end());
}

std::string HexOf(const Bytes& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        constexpr char kDigits[] = "0123456789ABCDEF";
        text += text.empty() ? "" : " ";
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// The recorded bytes cut at the lengths of the expected frames; bytes beyond them, if any,
// are one more piece.
std::vector<std::string> CutLike(const Bytes& wire, const std::vector<Bytes>& frames) {
    std::vector<std::string> pieces;
    size_t at = 0;
    for (const Bytes& frame : frames) {
        const size_t size = std::min(frame.size(), wire.size() - at);
        pieces.push_back(HexOf(Bytes(wire.begin() + at, wire.begin() + at + size)));
        at += size;
    }
    if (at < wire.size()) {
        pieces.push_back(HexOf(Bytes(wire.begin() + at, wire.end())));
    }
    return pieces;
}

// A device interface that tells when an operation has ended.
class WatchedDevice : public SensorModbusInterface {
public:
    void OnLinkState() override {
        std::lock_guard lock(mutex_);
        ended_.notify_all();
    }
    bool WaitForEnd() {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, std::chrono::minutes(1), [this] {
            const int state = LinkStateNow();
            return state == Ready || state == LinkError;
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
};

struct WireCase {
    const char* name;
    bool serial;
    std::function<bool(SensorModbusInterface&)> start;
    bool cyclic;  // runs until stopped: stopped once its frames have gone out
    std::vector<Bytes> frames;
};

constexpr uint8_t kUnit = 7;

// Extended firmware, four channels, and journals whose few newest records lie on a page
// other than the first: events 0x3003..0x3004, measurements 0x4001..0x4003, averages
// 0x14002..0x14005.
sim::InstrumentScenario Scenario() {
    sim::InstrumentScenario scenario;
    scenario.unit = kUnit;
    scenario.channels = 4;
    scenario.journals = {0x3003, 0x3005, 0x6000, 0x4001, 0x4004, 0x8000, 0x14002, 0x14006, 0x20000};
    return sim::ExtendedFirmware(scenario);
}

bool PollMeasurements(SensorModbusInterface& device) {
    return device.StartPollMeasurements();
}

bool WriteVerificationDate(SensorModbusInterface& device) {
    DeviceWriteSet values;
    values.writeVerificationDate = true;
    values.verificationDate = 1735689600;  // 0x67748580, 2025-01-01
    return device.StartWriteDevice(values);
}

// Unlock and lock carry the device code "dev-code": 64 65 76 2D 63 6F 64 65.
const std::vector<WireCase> kCases = {
    {"ReadDeviceOverTcp",
     false,
     [](SensorModbusInterface& d) { return d.StartReadDevice(); },
     false,
     {
         Hex("00 01 00 00 00 06 07 04 31 16 00 08"),  // version text
         Hex("00 02 00 00 00 06 07 04 31 14 00 02"),  // version number
         Hex("00 03 00 00 00 06 07 04 08 00 00 02"),  // clock
         Hex("00 04 00 00 00 06 07 04 31 18 00 02"),  // verification date
         Hex("00 05 00 00 00 06 07 04 31 1C 00 04"),  // serial number
         Hex("00 06 00 00 00 06 07 04 14 00 00 20"),  // device block
         Hex("00 07 00 00 00 06 07 04 40 00 00 12"),  // long journal descriptors
     }},
    {"ReadDeviceOverSerial",
     true,
     [](SensorModbusInterface& d) { return d.StartReadDevice(); },
     false,
     {
         Text("@RRID\r\n"),               // the unit address comes from the instrument first
         Hex("07 04 31 16 00 08 1E 92"),  // the same reads in RTU, CRC low byte first
         Hex("07 04 31 14 00 02 3F 55"),
         Hex("07 04 08 00 00 02 73 CD"),
         Hex("07 04 31 18 00 02 FF 56"),
         Hex("07 04 31 1C 00 04 3E 95"),
         Hex("07 04 14 00 00 20 F4 44"),
         Hex("07 04 40 00 00 12 65 A1"),
     }},
    {"PollOneCycleOverTcp",
     false,
     PollMeasurements,
     true,
     {
         Hex("00 01 00 00 00 06 07 04 31 16 00 08"),  // version text
         Hex("00 02 00 00 00 06 07 04 31 14 00 02"),  // version number
         Hex("00 03 00 00 00 06 07 04 31 18 00 02"),  // verification date
         Hex("00 04 00 00 00 06 07 04 31 1C 00 04"),  // serial number
         Hex("00 05 00 00 00 06 07 04 14 00 00 20"),  // device block
         Hex("00 06 00 00 00 06 07 04 10 00 00 20"),  // channel blocks 0..3
         Hex("00 07 00 00 00 06 07 04 10 01 00 20"), Hex("00 08 00 00 00 06 07 04 10 02 00 20"),
         Hex("00 09 00 00 00 06 07 04 10 03 00 20"),
         Hex("00 0A 00 00 00 06 07 04 40 00 00 12"),  // long journal descriptors
         Hex("00 0B 00 00 00 06 07 04 13 00 00 0B"),  // cycle: environment and battery
         Hex("00 0C 00 00 00 06 07 04 12 00 00 04"),  // channel states
         Hex("00 0D 00 00 00 06 07 04 12 80 00 08"),  // values of four channels
         Hex("00 0E 00 00 00 06 07 04 08 00 00 02"),  // clock
     }},
    {"EventJournalChunkOnPage3000",
     false,
     [](SensorModbusInterface& d) { return d.StartReadEventJournal(true); },
     false,
     {
         Hex("00 01 00 00 00 06 07 04 31 14 00 02"), Hex("00 02 00 00 00 06 07 04 40 00 00 12"),
         Hex("00 03 00 00 00 0B 07 10 40 02 00 02 04 00 30 00 00"),  // page 0x3000
         Hex("00 04 00 00 00 06 07 04 40 07 00 10"),                 // records 0x3003, 0x3004
     }},
    {"MeasurementJournalChunkOnPage4000",
     false,
     [](SensorModbusInterface& d) { return d.StartReadMeasurementJournal(true); },
     false,
     {
         Hex("00 01 00 00 00 06 07 04 31 14 00 02"), Hex("00 02 00 00 00 06 07 04 40 00 00 12"),
         Hex("00 03 00 00 00 0B 07 10 40 02 00 02 04 00 40 00 00"),  // page 0x4000
         Hex("00 04 00 00 00 06 07 04 70 05 00 30"),                 // records 0x4001..0x4003
     }},
    {"AverageJournalChunkOnPage14000",
     false,
     [](SensorModbusInterface& d) { return d.StartReadAverageJournal(true); },
     false,
     {
         Hex("00 01 00 00 00 06 07 04 31 14 00 02"), Hex("00 02 00 00 00 06 07 04 40 00 00 12"),
         Hex("00 03 00 00 00 0B 07 10 40 02 00 02 04 00 40 01 00"),  // page 0x14000
         Hex("00 04 00 00 00 06 07 04 B0 06 00 40"),                 // records 0x14002..0x14005
     }},
    {"WriteVerificationDateBetweenUnlockAndLock",
     false,
     WriteVerificationDate,
     false,
     {
         Hex("00 01 00 00 00 11 07 10 09 0E 00 05 0A 00 01 64 65 76 2D 63 6F 64 65"),
         Hex("00 02 00 00 00 0B 07 10 31 18 00 02 04 85 80 67 74"),  // low register first
         Hex("00 03 00 00 00 0B 07 10 32 02 00 02 04 05 00 00 00"),  // no journal cleared
         Hex("00 04 00 00 00 11 07 10 09 0E 00 05 0A 00 00 64 65 76 2D 63 6F 64 65"),
     }},
    {"ClearMeasurementAndAverageJournals",
     false,
     [](SensorModbusInterface& d) { return d.StartClearJournals(false, true, true); },
     false,
     {
         Hex("00 01 00 00 00 11 07 10 09 0E 00 05 0A 00 01 64 65 76 2D 63 6F 64 65"),
         Hex("00 02 00 00 00 0B 07 10 32 02 00 02 04 05 00 06 00"),  // command 5, mask 6
         // The simulated instrument shows itself busy for three reads of the command
         // register; the fourth finds it done.
         Hex("00 03 00 00 00 06 07 04 32 02 00 02"),
         Hex("00 04 00 00 00 06 07 04 32 02 00 02"),
         Hex("00 05 00 00 00 06 07 04 32 02 00 02"),
         Hex("00 06 00 00 00 06 07 04 32 02 00 02"),
         Hex("00 07 00 00 00 11 07 10 09 0E 00 05 0A 00 00 64 65 76 2D 63 6F 64 65"),
     }},
    {"ReadSensorPassportOverSerial",
     true,
     [](SensorModbusInterface& d) { return d.StartReadSensor(1); },
     false,
     {
         Text("@MWCH 2\r\n"),
         Text("@RRIS\r\n"),
         Text("@RRDS\r\n"),
         Text("@RRCD\r\n"),
         Text("@RRCA\r\n"),
         Text("@RRUT\r\n"),
         Text("@RRCH\r\n"),
         Text("@RRCL\r\n"),
         Text("@RRIM\r\n"),
         Text("@RRKS\r\n"),
         Text("@RRSS\r\n"),
         Text("@RRV1\r\n"),
         Text("@RRC1\r\n"),
         Text("@RRV2\r\n"),
         Text("@RRC2\r\n"),
         Text("@RRS1\r\n"),
         Text("@RRS2\r\n"),
         Text("@RRID\r\n"),
         Hex("07 04 10 01 00 20 A4 B4"),  // channel block 1, RTU with its CRC
     }},
};

void PrintTo(const WireCase& c, std::ostream* out) {
    *out << c.name;
}

class WireFramesTest : public ::testing::TestWithParam<WireCase> {};

TEST_P(WireFramesTest, SendsExactlyTheseFrames) {
    const WireCase& c = GetParam();
    SimInstrument instrument(Scenario());
    WatchedDevice device;
    instrument.Serve(device, c.serial);
    // The cycles of a poll half a second apart, as the tool runs them.
    device.SetTiming({.pollWait = std::chrono::milliseconds(500),
                      .busyRepeat = std::chrono::milliseconds(2),
                      .clearPoll = std::chrono::milliseconds(2)});
    std::unique_ptr<WireRelay> relay = c.serial ? WireRelay::Serial(instrument.rtu->SlavePath())
                                                : WireRelay::Tcp(instrument.tcp->Port());
    if (c.serial) {
        device.Channel().SetPortResolver([path = relay->SlavePath()](int) { return path; });
        ASSERT_TRUE(device.ConnectSerial(1, 115200, true));
    } else {
        ASSERT_TRUE(device.ConnectTcp(kUnit, kLoopback, relay->Port(), true));
    }

    size_t total = 0;
    for (const Bytes& frame : c.frames) {
        total += frame.size();
    }
    ASSERT_TRUE(c.start(device));
    EXPECT_TRUE(relay->WaitForSent(total, std::chrono::seconds(30)));
    if (!c.cyclic) {
        EXPECT_TRUE(device.WaitForEnd());
        EXPECT_EQ(device.LinkStateNow(), Ready);
    }
    device.StopWorker();

    std::vector<std::string> expected;
    for (const Bytes& frame : c.frames) {
        expected.push_back(HexOf(frame));
    }
    std::vector<std::string> sent = CutLike(relay->Sent(), c.frames);
    // A cyclic operation may have begun its next cycle before the stop, however slow the
    // machine; that cycle is not this case's.
    if (c.cyclic && sent.size() > expected.size()) {
        sent.resize(expected.size());
    }
    EXPECT_EQ(sent, expected);
}

INSTANTIATE_TEST_SUITE_P(Operations, WireFramesTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A typed operation of the command channel with its arguments, and the vocabulary entry
// whose request text it sends.
struct Sender {
    SensorCmd entry;
    std::function<bool(ModbusAsciiMaster&)> send;
};

// The access code of a write, chosen by its entry as the device operations choose it.
std::string CodeOf(SensorCmd entry) {
    return SensorCommandOf(entry).access == SensorAccess::Manufacturer ? kTestManufacturerCode
                                                                       : kTestCalibrationCode;
}

Sender Reads(SensorCmd e) {
    return {e, [e](ModbusAsciiMaster& m) {
                std::string value;
                return m.ReadText(e, value, false);
            }};
}
Sender ReadsNumber(SensorCmd e) {
    return {e, [e](ModbusAsciiMaster& m) {
                uint8_t value = 0;
                return m.ReadNumber(e, value, false);
            }};
}
Sender ReadsFields(SensorCmd e, size_t count) {
    return {e, [e, count](ModbusAsciiMaster& m) {
                std::vector<std::string> fields(count);
                return m.ReadFields(e, fields, false);
            }};
}
Sender ReadsEither(SensorCmd e, size_t count) {
    return {e, [e, count](ModbusAsciiMaster& m) {
                std::vector<std::string> fields(count);
                int32_t which = -1;
                return m.ReadEither(e, fields, which, false);
            }};
}
Sender ReadsIndexed(SensorCmd e, unsigned index) {
    return {e, [e, index](ModbusAsciiMaster& m) {
                std::string value;
                return m.ReadIndexed(e, index, value, false);
            }};
}
Sender Writes(SensorCmd e, std::string value) {
    return {e, [e, value](ModbusAsciiMaster& m) {
                std::string text = value;
                return m.WriteValue(e, CodeOf(e), text, false);
            }};
}
Sender WritesNumber(SensorCmd e, float value) {
    return {e, [e, value](ModbusAsciiMaster& m) {
                float number = value;
                return m.WriteNumber(e, CodeOf(e), number, false);
            }};
}
Sender WritesFields(SensorCmd e, std::vector<std::string> values) {
    return {e, [e, values](ModbusAsciiMaster& m) {
                std::vector<std::string> fields = values;
                return m.WriteFields(e, CodeOf(e), fields, false);
            }};
}
Sender Acts(SensorCmd e, std::string argument, size_t results) {
    return {e, [e, argument, results](ModbusAsciiMaster& m) {
                std::vector<std::string> fields(results);
                return m.ActionResults(e, CodeOf(e), argument, fields, false);
            }};
}
Sender WritesIndexed(SensorCmd e, unsigned index, std::string value) {
    return {e, [e, index, value](ModbusAsciiMaster& m) {
                std::string text = value;
                return m.WriteIndexed(e, index, CodeOf(e), text, false);
            }};
}
Sender WritesFlag(SensorCmd e) {
    return {e, [e](ModbusAsciiMaster& m) { return m.WriteFlag(e, CodeOf(e)); }};
}
Sender Selects(std::string channel) {
    return {SensorCmd::MWCH, [channel](ModbusAsciiMaster& m) {
                std::string text = channel;
                return m.SelectChannel(text, false);
            }};
}
Sender Lists() {
    return {SensorCmd::MRDF, [](ModbusAsciiMaster& m) {
                std::vector<std::string> items;
                return m.ReadList(items, false);
            }};
}
Sender ReadsLogLine() {
    return {SensorCmd::WCL1, [](ModbusAsciiMaster& m) {
                std::array<std::string, 3> fields;
                return m.ReadSemicolonFields(CodeOf(SensorCmd::WCL1), fields, false);
            }};
}

// The simulated sensors behind the channels, one of each kind the vocabulary needs.
const std::vector<std::string> kTextSensors{"Elchem", "Semi", "TcatBrdg", "TcatPWR"};
constexpr int kElchem = 1;
constexpr int kSemi = 2;
constexpr int kBridge = 3;
constexpr int kPower = 4;

struct TextCase {
    Sender sender;
    int channel;  // the sensor that knows the parameter, selected before the request
    Bytes line;   // written out by hand, line end included
};

using enum SensorCmd;

// clang-format off
const std::vector<TextCase> kTextCases = {
    // passport
    {Reads(RRIS), kElchem, Text("@RRIS\r\n")},
    {Writes(WMIS, "00001234"), kElchem, Text("@WMIS m-code,00001234\r\n")},
    {Reads(RRDS), kElchem, Text("@RRDS\r\n")},
    {Writes(WMDS, "07:03:24"), kElchem, Text("@WMDS m-code,07:03:24\r\n")},
    {Reads(RRCD), kElchem, Text("@RRCD\r\n")},
    {Writes(WCCD, "15:12:26"), kElchem, Text("@WCCD c-code,15:12:26\r\n")},
    {Reads(RRCA), kElchem, Text("@RRCA\r\n")},
    {Writes(WCCA, "630-08-0"), kElchem, Text("@WCCA c-code,630-08-0\r\n")},
    {Reads(RRUT), kElchem, Text("@RRUT\r\n")},
    {Writes(WCUT, "ppm"), kElchem, Text("@WCUT c-code,ppm\r\n")},
    {Reads(RRCL), kElchem, Text("@RRCL\r\n")},
    {WritesNumber(WCCL, 0), kElchem, Text("@WCCL c-code,0.0\r\n")},
    {Reads(RRCH), kElchem, Text("@RRCH\r\n")},
    {WritesNumber(WCCH, 100), kElchem, Text("@WCCH c-code,100.0\r\n")},
    {Reads(RRLE), kElchem, Text("@RRLE\r\n")},
    {WritesNumber(WCLE, 4.4F), kElchem, Text("@WCLE c-code,4.4\r\n")},
    {Reads(RRIM), kElchem, Text("@RRIM\r\n")},
    {Writes(WMIM, "Tarvik"), kElchem, Text("@WMIM m-code,Tarvik\r\n")},
    {Reads(RRKS), kElchem, Text("@RRKS\r\n")},
    {Reads(RRSS), kElchem, Text("@RRSS\r\n")},
    {ReadsNumber(RRID), kElchem, Hex("40 52 52 49 44 0D 0A")},  // "@RRID" CR LF
    // calibration points
    {Reads(RRV1), kElchem, Text("@RRV1\r\n")},
    {Writes(WCV1, "410"), kElchem, Text("@WCV1 c-code,410\r\n")},
    {Reads(RRV2), kElchem, Text("@RRV2\r\n")},
    {Writes(WCV2, "605"), kElchem, Text("@WCV2 c-code,605\r\n")},
    {Reads(RRC1), kElchem, Text("@RRC1\r\n")},
    {Writes(CSC1, "0"), kElchem, Text("@CSC1 c-code,0\r\n")},
    {Reads(RRC2), kElchem, Text("@RRC2\r\n")},
    {Writes(CSC2, "50"), kElchem, Text("@CSC2 c-code,50\r\n")},
    {Reads(RRS1), kSemi, Text("@RRS1\r\n")},
    {Writes(WCS1, "40.00"), kSemi, Text("@WCS1 c-code,40.00\r\n")},
    {Reads(RRS2), kSemi, Text("@RRS2\r\n")},
    {Writes(WCS2, "31.00"), kSemi, Text("@WCS2 c-code,31.00\r\n")},
    // internal settings
    {Reads(RRAV), kElchem, Text("@RRAV\r\n")},
    {Writes(WCAV, "2"), kElchem, Text("@WCAV c-code,2\r\n")},
    {Reads(RRRG), kElchem, Text("@RRRG\r\n")},
    {Writes(WCRG, "4"), kElchem, Text("@WCRG c-code,4\r\n")},
    {Reads(RRRL), kElchem, Text("@RRRL\r\n")},
    {Writes(WCRL, "1"), kElchem, Text("@WCRL c-code,1\r\n")},
    {Reads(RRBS), kElchem, Text("@RRBS\r\n")},
    {Writes(WCBS, "0"), kElchem, Text("@WCBS c-code,0\r\n")},
    {Reads(RRSB), kElchem, Text("@RRSB\r\n")},
    {Writes(WCSB, "1"), kElchem, Text("@WCSB c-code,1\r\n")},
    {Reads(RRIZ), kElchem, Text("@RRIZ\r\n")},
    {Writes(WCIZ, "0"), kElchem, Text("@WCIZ c-code,0\r\n")},
    {Reads(RRRS), kElchem, Text("@RRRS\r\n")},
    {Writes(WCRS, "0"), kElchem, Text("@WCRS c-code,0\r\n")},
    {Reads(RRMD), kElchem, Text("@RRMD\r\n")},
    {Writes(WCMD, "0"), kElchem, Text("@WCMD c-code,0\r\n")},
    {Reads(RRFS), kElchem, Text("@RRFS\r\n")},
    {Writes(WCFS, "1"), kElchem, Text("@WCFS c-code,1\r\n")},
    {Reads(RRU0), kElchem, Text("@RRU0\r\n")},
    {Writes(WCU0, "1500"), kElchem, Text("@WCU0 c-code,1500\r\n")},
    {Reads(RRKK), kElchem, Text("@RRKK\r\n")},
    {Writes(WCKK, "1.00"), kElchem, Text("@WCKK c-code,1.00\r\n")},
    {Reads(RRUL), kElchem, Text("@RRUL\r\n")},
    {Writes(WCUL, "600"), kElchem, Text("@WCUL c-code,600\r\n")},
    {ReadsIndexed(RRK, 0), kElchem, Text("@RRK0\r\n")},
    {ReadsIndexed(RRK, 1), kElchem, Text("@RRK1\r\n")},
    {ReadsIndexed(RRK, 2), kElchem, Text("@RRK2\r\n")},
    {ReadsIndexed(RRK, 3), kElchem, Text("@RRK3\r\n")},
    {ReadsIndexed(RRK, 4), kElchem, Text("@RRK4\r\n")},
    {WritesIndexed(WCK, 0, "1.000"), kElchem, Text("@WCK0 c-code,1.000\r\n")},
    {WritesIndexed(WCK, 1, "0.0012"), kElchem, Text("@WCK1 c-code,0.0012\r\n")},
    {WritesIndexed(WCK, 2, "-0.00004"), kElchem, Text("@WCK2 c-code,-0.00004\r\n")},
    // "@WCK3 c-code,0.5" CR LF
    {WritesIndexed(WCK, 3, "0.5"), kElchem,
     Hex("40 57 43 4B 33 20 63 2D 63 6F 64 65 2C 30 2E 35 0D 0A")},
    {WritesIndexed(WCK, 4, "0.0"), kElchem, Text("@WCK4 c-code,0.0\r\n")},
    {Reads(RRWH), kSemi, Text("@RRWH\r\n")},
    {Writes(WCWH, "2"), kSemi, Text("@WCWH c-code,2\r\n")},
    {Reads(RRBB), kBridge, Text("@RRBB\r\n")},
    {Writes(CSBB, "1"), kBridge, Text("@CSBB c-code,1\r\n")},
    {Reads(RRBR), kBridge, Text("@RRBR\r\n")},
    {Writes(WCBR, "16"), kBridge, Text("@WCBR c-code,16\r\n")},
    {Reads(RRDZ), kBridge, Text("@RRDZ\r\n")},
    {Writes(WCDZ, "10"), kBridge, Text("@WCDZ c-code,10\r\n")},
    {Reads(RRDC), kBridge, Text("@RRDC\r\n")},
    {Writes(WCDC, "5"), kBridge, Text("@WCDC c-code,5\r\n")},
    {Reads(RRTG), kSemi, Text("@RRTG\r\n")},
    {Writes(WCTG, "350"), kSemi, Text("@WCTG c-code,350\r\n")},
    {Reads(RRA1), kSemi, Text("@RRA1\r\n")},
    {Writes(WCA1, "0.5"), kSemi, Text("@WCA1 c-code,0.5\r\n")},
    {Reads(RRKT), kSemi, Text("@RRKT\r\n")},
    {Writes(WCKT, "0.02"), kSemi, Text("@WCKT c-code,0.02\r\n")},
    {Reads(RRT0), kSemi, Text("@RRT0\r\n")},
    {Writes(WCT0, "20"), kSemi, Text("@WCT0 c-code,20\r\n")},
    {Reads(RRH0), kSemi, Text("@RRH0\r\n")},
    {Writes(WCH0, "50"), kSemi, Text("@WCH0 c-code,50\r\n")},
    {Reads(RRMG), kSemi, Text("@RRMG\r\n")},
    {Writes(WCMG, "450"), kSemi, Text("@WCMG c-code,450\r\n")},
    {Reads(RRMP), kSemi, Text("@RRMP\r\n")},
    {Writes(WCMP, "800"), kSemi, Text("@WCMP c-code,800\r\n")},
    {ReadsFields(RRPI, 3), kSemi, Text("@RRPI\r\n")},
    {WritesFields(WCPI, {"2.0", "0.5", "0.1"}), kSemi, Text("@WCPI c-code,2.0,0.5,0.1\r\n")},
    {Reads(RRR0), kSemi, Text("@RRR0\r\n")},
    {Acts(CSR0, "20", 2), kSemi, Text("@CSR0 c-code,20\r\n")},
    {ReadsFields(RRLP, 4), kSemi, Text("@RRLP\r\n")},
    {WritesFields(WCLP, {"5", "6", "4", "9"}), kSemi, Text("@WCLP c-code,5,6,4,9\r\n")},
    {ReadsFields(RRCP, 4), kPower, Text("@RRCP\r\n")},
    {WritesFields(WCCP, {"5", "30", "10", "450"}), kPower, Text("@WCCP c-code,5,30,10,450\r\n")},
    {WritesFields(WCLS, {"0", "1"}), kSemi, Text("@WCLS c-code,0,1\r\n")},
    // readings
    {ReadsEither(RRDT, 1), kElchem, Text("@RRDT\r\n")},
    {Reads(RRDV), kElchem, Text("@RRDV\r\n")},
    {ReadsEither(RRST, 1), kElchem, Text("@RRST\r\n")},
    {ReadsEither(RRTH, 1), kSemi, Text("@RRTH\r\n")},
    {ReadsEither(RRRP, 1), kSemi, Text("@RRRP\r\n")},
    {ReadsFields(RRPV, 3), kSemi, Text("@RRPV\r\n")},
    {ReadsEither(RRRH, 1), kSemi, Text("@RRRH\r\n")},
    {Reads(RRPW), kSemi, Text("@RRPW\r\n")},
    {ReadsEither(RRSH, 1), kSemi, Text("@RRSH\r\n")},
    {ReadsEither(RRDW, 3), kPower, Text("@RRDW\r\n")},
    // heater log, factory settings, instrument
    {ReadsLogLine(), kSemi, Text("@WCL1 c-code,1\r\n")},
    {WritesFlag(WMMC), kElchem, Text("@WMMC m-code,1\r\n")},
    {WritesFlag(CSMC), kElchem, Text("@CSMC c-code,1\r\n")},
    {Selects("3"), kElchem, Text("@MWCH 3\r\n")},
    {Lists(), kElchem, Text("@MRDF\r\n")},
    // pairs no page sends
    {Reads(RRHA), kElchem, Text("@RRHA\r\n")},
    {Reads(RDAA), kElchem, Text("@RDAA\r\n")},
    {Reads(RDSF), kElchem, Text("@RDSF\r\n")},
    {Writes(WDSF, "1"), kElchem, Text("@WDSF m-code,1\r\n")},
    {Writes(WDAA, "1"), kElchem, Text("@WDAA m-code,1\r\n")},
    {Writes(WDAL, "1"), kElchem, Text("@WDAL m-code,1\r\n")},
};
// clang-format on

// Each text goes out exactly as written, and the simulated sensor, which answers from its
// own table of texts, takes it and answers with the prefix the tool expects.
TEST(SensorTextsOnTheWire, EveryRequestTextGoesOutAsWritten) {
    SimInstrument instrument(Scenario(), kTextSensors);
    SensorModbusInterface device;
    instrument.Serve(device, false);
    const std::unique_ptr<WireRelay> relay = WireRelay::Tcp(instrument.tcp->Port());
    ASSERT_TRUE(device.ConnectTcp(kUnit, kLoopback, relay->Port(), true));

    std::map<SensorCmd, unsigned> sent;
    std::set<std::string> lines;
    for (const TextCase& c : kTextCases) {
        const std::string line(c.line.begin(), c.line.end());
        SCOPED_TRACE(line);
        std::string channel = std::to_string(c.channel);
        ASSERT_TRUE(device.Channel().SelectChannel(channel, false));
        const size_t before = relay->Sent().size();
        EXPECT_TRUE(c.sender.send(device.Channel()));
        relay->WaitForSent(before + c.line.size(), std::chrono::seconds(2));
        const Bytes wire = relay->Sent();
        EXPECT_EQ(std::string(wire.begin() + static_cast<ptrdiff_t>(before), wire.end()), line);
        ++sent[c.sender.entry];
        EXPECT_TRUE(lines.insert(line).second);
    }
    // Every entry once, the indexed family once per index.
    for (const SensorCommand& c : SensorCommands()) {
        EXPECT_EQ(sent[c.id], IsIndexed(c) ? kSensorIndexMax + 1 : 1U) << c.request;
    }
}

}  // namespace
