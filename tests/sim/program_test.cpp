// tarvik-sim as a program: endpoint lines on stdout, served over both links, a clean exit on
// SIGTERM and SIGINT, and refusal of a bad command line.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/sim/child_process.h"
#include "tests/sim/modbus_client.h"

namespace {

constexpr std::chrono::seconds kLimit{20};

// The value after prefix on the next output line, or empty when the line is another.
std::string Endpoint(ChildProcess& program, const std::string& prefix) {
    const auto line = program.ReadLine(kLimit);
    return line && line->starts_with(prefix) ? line->substr(prefix.size()) : std::string{};
}

uint16_t ReadOne(const ModbusClient& client, int unit, int address) {
    uint16_t value = 0;
    if (!client || modbus_set_slave(client.get(), unit) != 0 || modbus_connect(client.get()) != 0 ||
        modbus_read_input_registers(client.get(), address, 1, &value) != 1) {
        return 0xDEAD;
    }
    return value;
}

TEST(TarvikSimProgram, ServesItsEndpointsUntilSignalled) {
    for (const int signal : {SIGTERM, SIGINT}) {
        ChildProcess program;
        ASSERT_TRUE(program.Start({TARVIK_SIM_PATH, "--tcp", "0", "--rtu", "--unit", "5", "--fill",
                                   "0x100:3:77", "--fill", "0x200:2"}));
        const std::string port = Endpoint(program, "tcp 127.0.0.1:");
        const std::string pts = Endpoint(program, "rtu ");
        ASSERT_FALSE(port.empty());
        ASSERT_FALSE(pts.empty());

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
    EXPECT_EQ(errno, EMBXGTAR);
    EXPECT_EQ(modbus_read_input_registers(client.get(), 0, 1, &value), 1);
    EXPECT_EQ(value, 9);
    ASSERT_TRUE(program.Signal(SIGTERM));
    EXPECT_EQ(program.Wait(kLimit), 0);
}

TEST(TarvikSimProgram, RefusesABadCommandLineWithUsage) {
    const RunResult bad = RunToEnd({TARVIK_SIM_PATH, "--tcp", "0", "--fault", "thunder"}, kLimit);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("usage: tarvik-sim"), std::string::npos) << bad.output;
    const RunResult help = RunToEnd({TARVIK_SIM_PATH, "--help"}, kLimit);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--fault"), std::string::npos) << help.output;
}

}  // namespace
