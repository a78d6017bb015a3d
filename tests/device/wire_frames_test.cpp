// The request frames the device operations put on the wire, byte for byte, as a relay
// between the device interface and the simulated instrument sees them. The frames below are
// written out by hand from the instrument's register map, the Modbus framings and the sensor
// command texts, not from the tool's own tables: the simulated instrument knows the same
// tables, so a wrong register address or command text would pass every other test.
//
// Each case runs on a fresh link, so the Modbus TCP transaction ids count from 1 and the
// frames are compared whole, transaction id included.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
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
            const int state = linkState;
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
    device.linkState = kOpPollMeasurements;  // as the engine starts it
    device.StartWorker();
    return true;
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
    // Long enough that a stopped poll has sent one cycle only.
    device.SetTiming({.pollWait = std::chrono::milliseconds(500),
                      .busyRepeat = std::chrono::milliseconds(2),
                      .clearPoll = std::chrono::milliseconds(2)});
    std::unique_ptr<WireRelay> relay = c.serial ? WireRelay::Serial(instrument.rtu->SlavePath())
                                                : WireRelay::Tcp(instrument.tcp->Port());
    if (c.serial) {
        device.channel.SetPortResolver([path = relay->SlavePath()](int) { return path; });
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
        EXPECT_EQ(device.linkState, Ready);
    }
    device.StopWorker();

    std::vector<std::string> expected;
    for (const Bytes& frame : c.frames) {
        expected.push_back(HexOf(frame));
    }
    EXPECT_EQ(CutLike(relay->Sent(), c.frames), expected);
}

INSTANTIATE_TEST_SUITE_P(Operations, WireFramesTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
