// mbpoll, run as a child process, reading and writing the simulator over both links.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "sim/modbus_server.h"
#include "sim/register_memory.h"
#include "sim/rtu_endpoint.h"
#include "sim/tcp_endpoint.h"
#include "tests/sim/child_process.h"

namespace {

// Bounds a whole mbpoll run, well above the two seconds it is told to wait for an answer.
constexpr std::chrono::seconds kLimit{20};

// The "[address]: value" lines mbpoll prints for a read.
std::map<int, int> PrintedValues(const std::string& output) {
    std::map<int, int> values;
    // Group 1 is the address and group 2 the value, so "[32]: 11" gives 32 -> 11. Other output is
    // passed over, which leaves the map empty when a read printed no values.
    static const std::regex kValue(R"(\[(\d+)\]:\s+(-?\d+))");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), kValue);
         it != std::sregex_iterator(); ++it) {
        values[std::stoi((*it)[1])] = std::stoi((*it)[2]);
    }
    return values;
}

class MbpollPeer : public testing::TestWithParam<bool> {
protected:
    // Addresses 0x20 to 0x23 are the 32 to 35 given to mbpoll in decimal. A failed ASSERT in SetUp
    // keeps the test body from running against an endpoint that did not start.
    void SetUp() override {
        memory_.Define(0x20, std::vector<uint16_t>{11, 22, 33, 44});
        ASSERT_TRUE(GetParam() ? tcp_.Start() : rtu_.Start());
    }

    // mbpoll with the link's options, zero-based addresses, one poll; values to write, if
    // any, follow the device or host.
    RunResult Mbpoll(const std::vector<std::string>& options,
                     const std::vector<std::string>& values = {}) {
        // The 7 after -a has to match the unit server_ is built with.
        std::vector<std::string> command = {"mbpoll", "-a", "7", "-0", "-1", "-o", "2"};
        const std::vector<std::string> link =
            GetParam() ? std::vector<std::string>{"-m", "tcp", "-p", std::to_string(tcp_.Port())}
                       : std::vector<std::string>{"-m", "rtu", "-b", "9600", "-P", "none"};
        command.insert(command.end(), link.begin(), link.end());
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(GetParam() ? "127.0.0.1" : rtu_.SlavePath());
        command.insert(command.end(), values.begin(), values.end());
        return RunToEnd(command, kLimit);
    }

    // The server uses the memory and both endpoints use the server, so this order of declaration
    // lets the endpoints be destroyed first.
    sim::RegisterMemory memory_;
    sim::ModbusServer server_{memory_, 7};
    sim::TcpEndpoint tcp_{server_, 0};
    sim::RtuEndpoint rtu_{server_};
};

TEST_P(MbpollPeer, ReadsInputRegisters) {
    const RunResult run = Mbpoll({"-t", "3", "-r", "32", "-c", "4"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(PrintedValues(run.output),
              (std::map<int, int>{{32, 11}, {33, 22}, {34, 33}, {35, 44}}))
        << run.output;
}

TEST_P(MbpollPeer, WritesRegistersThatReadBack) {
    // 4660 is 0x1234 and goes to 35, the last register; the next run writes 32 and 33. Register 34
    // is left alone and must still read 33.
    const RunResult single = Mbpoll({"-t", "4", "-r", "35"}, {"4660"});
    ASSERT_EQ(single.status, 0) << single.output;
    const RunResult multiple = Mbpoll({"-t", "4", "-r", "32"}, {"7", "8"});
    ASSERT_EQ(multiple.status, 0) << multiple.output;
    // Looking into the memory shows that the writes arrived, independently of what mbpoll prints.
    EXPECT_EQ(memory_.Get(0x20), 7);
    EXPECT_EQ(memory_.Get(0x21), 8);
    EXPECT_EQ(memory_.Get(0x23), 4660);
    // The values are written as type 4 but read back as type 3, input registers: both types reach
    // the same memory.
    const RunResult read = Mbpoll({"-t", "3", "-r", "32", "-c", "4"});
    EXPECT_EQ(PrintedValues(read.output),
              (std::map<int, int>{{32, 7}, {33, 8}, {34, 33}, {35, 4660}}))
        << read.output;
}

TEST_P(MbpollPeer, ReportsUndefinedRegisters) {
    // 36 is 0x24, the first address after the defined four. The refusal must appear in the output
    // by name, with no value line beside it.
    const RunResult run = Mbpoll({"-t", "3", "-r", "36", "-c", "1"});
    EXPECT_NE(run.output.find("Illegal data address"), std::string::npos) << run.output;
    EXPECT_TRUE(PrintedValues(run.output).empty()) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Links, MbpollPeer, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Tcp" : "Rtu");
                         });

}  // namespace
