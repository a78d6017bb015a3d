// tarvik-sim as a program: endpoint lines on stdout, served over both links, a clean exit on
// SIGTERM and SIGINT, and refusal of a bad command line.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "config/build_defaults.h"
#include "domain/sensor_type.h"
#include "sim/instrument_map.h"
#include "tests/sim/child_process.h"
#include "tests/sim/modbus_client.h"

namespace {

using namespace sim;  // the instrument's own map

// Bounds each wait on the program, for an output line as well as for its exit, so that a simulator
// that hangs fails the test instead of stalling the run.
constexpr std::chrono::seconds kLimit{20};

// The value after prefix on the next output line, or empty when the line is another.
std::string Endpoint(ChildProcess& program, const std::string& prefix) {
    // A line that does not match is used up all the same, so callers must ask for endpoints in the
    // order the program prints them: tcp first, then rtu.
    const auto line = program.ReadLine(kLimit);
    return line && line->starts_with(prefix) ? line->substr(prefix.size()) : std::string{};
}

// Folds every failure, from a null context to a refused read, into 0xDEAD. Callers can then use a
// single comparison, as long as the value they expect is a different one.
uint16_t ReadOne(const ModbusClient& client, int unit, int address) {
    uint16_t value = 0;
    // The null check has to come first, because the calls after it use the context. The unit is
    // set before the read, since each request carries it.
    if (!client || modbus_set_slave(client.get(), unit) != 0 || modbus_connect(client.get()) != 0 ||
        modbus_read_input_registers(client.get(), address, 1, &value) != 1) {
        return 0xDEAD;
    }
    return value;
}

TEST(TarvikSimProgram, ServesItsEndpointsUntilSignalled) {
    // Each signal ends the process, so each gets a program of its own.
    for (const int signal : {SIGTERM, SIGINT}) {
        ChildProcess program;
        // Port 0 lets the system pick a free port, which is why the real one is read from the
        // output. The first fill puts 77 into three registers, 0x100 to 0x102; the second covers
        // 0x200 and 0x201.
        ASSERT_TRUE(program.Start({TARVIK_SIM_PATH, "--tcp", "0", "--rtu", "--unit", "5", "--fill",
                                   "0x100:3:77", "--fill", "0x200:2"}));
        const std::string port = Endpoint(program, "tcp 127.0.0.1:");
        const std::string pts = Endpoint(program, "rtu ");
        // Stops here when a line was missing, because std::stoi throws on an empty string.
        ASSERT_FALSE(port.empty());
        ASSERT_FALSE(pts.empty());

        // 0x102 is the last register of the fill (0x100 + 3 - 1), so a fill that ended one short
        // would show.
        EXPECT_EQ(ReadOne(ModbusClient(modbus_new_tcp("127.0.0.1", std::stoi(port))), 5, 0x102),
                  77);
        EXPECT_EQ(ReadOne(ModbusClient(modbus_new_rtu(pts.c_str(), 19200, 'N', 8, 1)), 5, 0x201),
                  0x201);  // without a value each register holds its address

        ASSERT_TRUE(program.Signal(signal));
        EXPECT_EQ(program.Wait(kLimit), 0) << "signal " << signal;
    }
}

TEST(TarvikSimProgram, AppliesFaultsFromTheCommandLine) {
    ChildProcess program;
    // The fault answers one request with Modbus exception 0x0B and is then used up: the first read
    // below fails, the second gets the 9 filled into register 0.
    ASSERT_TRUE(program.Start(
        {TARVIK_SIM_PATH, "--tcp", "0", "--fill", "0:1:9", "--fault", "exception:0x0B,1"}));
    const std::string port = Endpoint(program, "tcp 127.0.0.1:");
    ASSERT_FALSE(port.empty());
    const ModbusClient client(modbus_new_tcp("127.0.0.1", std::stoi(port)));
    ASSERT_TRUE(client);
    modbus_set_slave(client.get(), 1);
    ASSERT_EQ(modbus_connect(client.get()), 0);
    uint16_t value = 0;
    EXPECT_EQ(modbus_read_input_registers(client.get(), 0, 1, &value), -1);
    // libmodbus reports exception 0x0B as EMBXGTAR. errno has to be checked before the next
    // library call, which may overwrite it.
    EXPECT_EQ(errno, EMBXGTAR);
    EXPECT_EQ(modbus_read_input_registers(client.get(), 0, 1, &value), 1);
    EXPECT_EQ(value, 9);
    ASSERT_TRUE(program.Signal(SIGTERM));
    EXPECT_EQ(program.Wait(kLimit), 0);
}

// The simulator run with args on a free TCP port, and a libmodbus client connected to it.
struct RunningSim {
    // A constructor cannot use ASSERT macros, so failures only leave connected false. Tests must
    // assert connected first, because the methods below use the client without checking it.
    explicit RunningSim(std::vector<std::string> args) {
        // The fixed arguments go in front, with the program path first and the test's own options
        // after the port.
        args.insert(args.begin(), {TARVIK_SIM_PATH, "--tcp", "0"});
        started = program.Start(args);
        const std::string port = started ? Endpoint(program, "tcp 127.0.0.1:") : std::string{};
        if (!port.empty()) {
            client.reset(modbus_new_tcp("127.0.0.1", std::stoi(port)));
            connected = client && modbus_set_slave(client.get(), 1) == 0 &&
                        modbus_connect(client.get()) == 0;
        }
    }
    // The bytes of count registers from start in the order they travel; empty on failure.
    std::vector<uint8_t> Bytes(int start, int count) const {
        // libmodbus has already turned the registers into host order. Splitting each one high byte
        // first restores the order on the wire: 0x0800 becomes 08 00.
        std::vector<uint16_t> words(static_cast<size_t>(count));
        if (modbus_read_input_registers(client.get(), start, count, words.data()) != count) {
            return {};
        }
        std::vector<uint8_t> bytes;
        for (const uint16_t word : words) {
            bytes.push_back(static_cast<uint8_t>(word >> 8));
            bytes.push_back(static_cast<uint8_t>(word));
        }
        return bytes;
    }
    // Joins four wire bytes, lowest first: registers 0x0800 and 0x0000 travel as 08 00 00 00 and
    // give 8. A failed read gives 0xDEADBEEF.
    uint32_t Le32(int start) const {
        const auto b = Bytes(start, 2);
        return b.size() == 4 ? static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24)
                             : 0xDEADBEEF;
    }
    // Opens the write lock with code, then writes the serial number.
    bool UnlockAndWriteSerial(const std::string& code) const {
        std::vector<uint8_t> lock = {0, 1};
        lock.insert(lock.end(), code.begin(), code.end());
        // Ten bytes fill the five registers written below. The two leading bytes leave eight for
        // the code: a shorter one is padded with zeros, a longer one is cut.
        lock.resize(10, 0);
        std::vector<uint16_t> words;
        for (size_t i = 0; i < lock.size(); i += 2) {
            words.push_back(static_cast<uint16_t>(lock[i] << 8 | lock[i + 1]));
        }
        const uint16_t serial[4] = {0x5445, 0x5354, 0x3030, 0x3031};
        // The serial number is sent only once the lock write has been accepted, so false may mean
        // that either of the two was refused.
        return modbus_write_registers(client.get(), reg::kWriteLock, 5, words.data()) == 5 &&
               modbus_write_registers(client.get(), reg::kSerialNumber, 4, serial) == 4;
    }

    // Members are destroyed in reverse order, so the client goes before the program it is
    // connected to.
    ChildProcess program;
    ModbusClient client;
    bool started = false;
    bool connected = false;
};

TEST(TarvikSimProgram, ServesTheDemoInstrumentByDefault) {
    const RunningSim sim({});
    ASSERT_TRUE(sim.connected);
    EXPECT_EQ(sim.Le32(reg::kDeviceBlock), 8U);  // channel count
    const std::vector<uint8_t> status = sim.Bytes(reg::kChannelStatus, reg::kChannelStatusCount);
    // A failed read comes back empty, so the size must hold before single channels are indexed.
    // Each channel has one byte, counted from 0.
    ASSERT_EQ(status.size(), 8U);
    EXPECT_EQ(status[2], channel_status::kFaulty);
    EXPECT_EQ(status[3], channel_status::kOff);
    EXPECT_GT(sim.Le32(reg::kVersionNumber), kExtendedJournalVersion);
    const struct {
        int channel;
        int type;
    } types[] = {{0, kSensorElchem}, {1, kSensorOksik}, {6, kSensorTcatPwr}};
    for (const auto& t : types) {
        // Neighbouring channels are one address apart although a read takes a whole block, so the
        // address here picks a channel and is not an offset into the block.
        const auto block = sim.Bytes(reg::kChannelBlock + t.channel, reg::kChannelBlockCount);
        ASSERT_EQ(block.size(), kBlockBytes);
        EXPECT_EQ(block[channel_block::kSensorType], t.type) << "channel " << t.channel;
    }
}

TEST(TarvikSimProgram, ScenarioOptionsShapeTheInstrument) {
    const RunningSim sim({"--scenario", "quiet", "--firmware", "short", "--sensors", "Semi,Oksik"});
    ASSERT_TRUE(sim.connected);
    EXPECT_EQ(sim.Le32(reg::kDeviceBlock), 2U);
    EXPECT_LE(sim.Le32(reg::kVersionNumber), kExtendedJournalVersion);
    const auto status = sim.Bytes(reg::kChannelStatus, reg::kChannelStatusCount);
    ASSERT_EQ(status.size(), 8U);
    // Only the off and faulty bits must be clear; other status bits may be set.
    EXPECT_EQ(status[0] & (channel_status::kOff | channel_status::kFaulty), 0);
    EXPECT_EQ(status[1] & (channel_status::kOff | channel_status::kFaulty), 0);
    EXPECT_EQ(
        sim.Bytes(reg::kChannelBlock + 1, reg::kChannelBlockCount)[channel_block::kSensorType],
        kSensorOksik);
    // Two sensors give channels 0 and 1, so a read of channel 2 must be refused.
    EXPECT_TRUE(sim.Bytes(reg::kChannelBlock + 2, reg::kChannelBlockCount).empty());
}

TEST(TarvikSimProgram, WriteLockOpensWithTheDeviceCodeOnly) {
    const std::string builtIn(build_defaults::kDeviceCode);
    // Crosses both codes with both setups. The last row shows that a code given on the command
    // line replaces the built-in one instead of adding to it.
    const struct {
        std::vector<std::string> args;
        std::string code;
        bool opens;
    } cases[] = {
        {{}, builtIn, true},
        {{}, "Wxyz0000", false},
        {{"--device-code", "Wxyz0000"}, "Wxyz0000", true},
        {{"--device-code", "Wxyz0000"}, builtIn, false},
    };
    for (const auto& c : cases) {
        // A new simulator for each case, so that a lock opened by one case cannot help the next.
        const RunningSim sim(c.args);
        ASSERT_TRUE(sim.connected);
        EXPECT_EQ(sim.UnlockAndWriteSerial(c.code), c.opens) << c.code;
    }
}

TEST(TarvikSimProgram, RefusesABadCommandLineWithUsage) {
    // No fault is called thunder. Status 2 sets a refusal apart from --help, which prints its text
    // and exits with 0.
    const RunResult bad = RunToEnd({TARVIK_SIM_PATH, "--tcp", "0", "--fault", "thunder"}, kLimit);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("usage: tarvik-sim"), std::string::npos) << bad.output;
    const RunResult help = RunToEnd({TARVIK_SIM_PATH, "--help"}, kLimit);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--fault"), std::string::npos) << help.output;
}

}  // namespace
