// libmodbus as an independent client of the simulator over loopback TCP and the
// pseudo-terminal: ordinary reads and writes, exceptions, and every fault as a client sees it.
#include <gtest/gtest.h>
#include <modbus.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/modbus_server.h"
#include "sim/register_memory.h"
#include "sim/rtu_endpoint.h"
#include "sim/tcp_endpoint.h"
#include "tests/sim/modbus_client.h"

namespace {

enum class Link { Tcp, Rtu };

using Client = ModbusClient;

constexpr uint16_t kFirst = 0x0800;
constexpr int kDefined = 4;

// One simulated instrument on one link, with registers kFirst.. holding 100, 101, ...
class Simulator {
public:
    // Unit 1 has to match the slave number set in Connect. Port 0 lets the system choose a free
    // port, which Connect then asks the endpoint for.
    explicit Simulator(Link link) : link_(link), server_(memory_, 1), tcp_(server_, 0) {
        for (int i = 0; i < kDefined; ++i) {
            memory_.Define(static_cast<uint16_t>(kFirst + i), 1, static_cast<uint16_t>(100 + i));
        }
        // The pseudo-terminal endpoint is built only for an RTU run, while tcp_ exists in both
        // runs and is started just for TCP.
        started_ = link == Link::Tcp ? tcp_.Start() : rtu_.emplace(server_).Start();
    }

    bool Started() const { return started_; }
    sim::RegisterMemory& Memory() { return memory_; }
    sim::FaultPlan& Faults() { return server_.Faults(); }

    Client Connect(int timeoutMs = 1000) {
        Client client(link_ == Link::Tcp
                          ? modbus_new_tcp("127.0.0.1", tcp_.Port())
                          : modbus_new_rtu(rtu_->SlavePath().c_str(), 9600, 'N', 8, 1));
        // Returning null destroys client, whose deleter closes and frees a context that was
        // created but could not connect. Callers must check for null before using the result.
        if (!client || modbus_set_slave(client.get(), 1) != 0 ||
            modbus_connect(client.get()) != 0) {
            return nullptr;
        }
        // libmodbus takes whole seconds and the remaining microseconds apart, and refuses a
        // microsecond part of a million or more: 3000 ms becomes 3 and 0, 200 ms becomes 0 and
        // 200000.
        modbus_set_response_timeout(client.get(), timeoutMs / 1000,
                                    static_cast<uint32_t>(timeoutMs % 1000) * 1000);
        return client;
    }

private:
    Link link_;
    // Declaration order matters: the server works on the memory and the endpoints on the server,
    // so they are built in this order and destroyed in reverse, endpoints first.
    sim::RegisterMemory memory_;
    sim::ModbusServer server_;
    sim::TcpEndpoint tcp_;
    std::optional<sim::RtuEndpoint> rtu_;
    bool started_ = false;
};

class LibmodbusPeer : public testing::TestWithParam<Link> {};

// The errno of a read of the defined registers, 0 when it returned them unchanged.
int ReadError(modbus_t* client) {
    uint16_t values[kDefined] = {};
    // An older errno must not pass for the outcome of this read.
    errno = 0;
    if (modbus_read_input_registers(client, kFirst, kDefined, values) != kDefined) {
        return errno;
    }
    for (int i = 0; i < kDefined; ++i) {
        // -1 is neither success nor an errno value, so wrong data shows as a result of its own. It
        // is also what a read gives once a test has written other values.
        if (values[i] != 100 + i) {
            return -1;
        }
    }
    return 0;
}

TEST_P(LibmodbusPeer, ReadsAndWritesTheSameRegisters) {
    Simulator sim(GetParam());
    ASSERT_TRUE(sim.Started());
    Client client = sim.Connect();
    ASSERT_TRUE(client);
    EXPECT_EQ(ReadError(client.get()), 0);

    // The single write changes the last register and the pair below the first two, so the third
    // must still read 102 afterwards.
    ASSERT_EQ(modbus_write_register(client.get(), kFirst + 3, 0xBEEF), 1);
    const uint16_t pair[] = {0x0102, 0xFFFF};
    ASSERT_EQ(modbus_write_registers(client.get(), kFirst, 2, pair), 2);
    uint16_t values[kDefined] = {};
    ASSERT_EQ(modbus_read_input_registers(client.get(), kFirst, kDefined, values), kDefined);
    EXPECT_EQ((std::vector<uint16_t>(values, values + kDefined)),
              (std::vector<uint16_t>{0x0102, 0xFFFF, 102, 0xBEEF}));
    EXPECT_EQ(sim.Memory().Get(kFirst + 3), 0xBEEF);
}

TEST_P(LibmodbusPeer, RefusesUndefinedRegistersAndOtherFunctions) {
    Simulator sim(GetParam());
    ASSERT_TRUE(sim.Started());
    Client client = sim.Connect();
    ASSERT_TRUE(client);
    uint16_t values[2] = {};
    // The read starts at the last defined register, 0x0803, and runs on to 0x0804; one undefined
    // register is enough to refuse the whole request.
    EXPECT_EQ(modbus_read_input_registers(client.get(), kFirst + kDefined - 1, 2, values), -1);
    EXPECT_EQ(errno, EMBXILADD);
    EXPECT_EQ(modbus_write_register(client.get(), 0x0001, 5), -1);
    EXPECT_EQ(errno, EMBXILADD);
    // This register exists, so it is the function that is refused: the call sends function 3,
    // while function 4 serves the same address.
    EXPECT_EQ(modbus_read_registers(client.get(), kFirst, 1, values), -1);
    EXPECT_EQ(errno, EMBXILFUN);
    // The link stays usable after refusals.
    EXPECT_EQ(ReadError(client.get()), 0);
}

struct FaultCase {
    const char* name;
    sim::Fault fault;
    int timeoutMs;
    int expectedErrno;  // 0: the read succeeds despite the fault
    // A fault without meaning on a link is skipped there: RTU frames carry no transaction number
    // and TCP frames no CRC.
    bool onTcp;
    bool onRtu;
};

// Each fault, once, against a fresh simulator: what libmodbus makes of it.
TEST_P(LibmodbusPeer, SeesEachFault) {
    using sim::FaultKind;
    // Rows that must time out have a short limit to keep the run quick, and rows that must succeed
    // a long one, so that a slow machine does not fail them: 5000 ms of delay against 100, but 50
    // ms against 3000. libmodbus adds an exception code to its errno base, which turns 5 into
    // EMBXACK and 0x0B into EMBXGTAR.
    const FaultCase cases[] = {
        {"no answer", sim::Fault::Of(FaultKind::NoAnswer, 1), 100, ETIMEDOUT, true, true},
        {"bad CRC", sim::Fault::Of(FaultKind::BadCrc, 1), 1000, EMBBADCRC, false, true},
        // libmodbus compares the unit of RTU answers only.
        {"wrong unit", sim::Fault::Of(FaultKind::WrongUnit, 1), 200, EMBBADSLAVE, false, true},
        {"stale transaction", sim::Fault::Of(FaultKind::StaleTransaction, 1), 1000, EMBBADDATA,
         true, false},
        {"split answer", sim::Fault::Of(FaultKind::Split, 1, 3, 20), 3000, 0, true, true},
        {"busy", sim::Fault::Of(FaultKind::Exception, 1, 5), 1000, EMBXACK, true, true},
        {"gateway target", sim::Fault::Of(FaultKind::Exception, 1, 0x0B), 1000, EMBXGTAR, true,
         true},
        {"delay past the time limit", sim::Fault::Of(FaultKind::Delay, 1, 5000), 100, ETIMEDOUT,
         true, true},
        {"delay within the time limit", sim::Fault::Of(FaultKind::Delay, 1, 50), 3000, 0, true,
         true},
        {"drop", sim::Fault::Of(FaultKind::Drop, 1), 1000, ECONNRESET, true, false},
    };
    for (const auto& c : cases) {
        if (!(GetParam() == Link::Tcp ? c.onTcp : c.onRtu)) {
            continue;
        }
        SCOPED_TRACE(c.name);
        Simulator sim(GetParam());
        ASSERT_TRUE(sim.Started());
        // Connecting sends no Modbus request, so the single use of the fault is left for the read
        // below.
        sim.Faults().Inject(c.fault);
        Client client = sim.Connect(c.timeoutMs);
        ASSERT_TRUE(client);
        EXPECT_EQ(ReadError(client.get()), c.expectedErrno) << modbus_strerror(errno);
    }
}

TEST_P(LibmodbusPeer, FaultsLastTheirCountOrUntilCleared) {
    Simulator sim(GetParam());
    ASSERT_TRUE(sim.Started());
    Client client = sim.Connect();
    ASSERT_TRUE(client);
    // The count of 2 is spent by the first two reads, so the third is answered normally on the
    // same connection.
    sim.Faults().Inject(sim::Fault::Of(sim::FaultKind::Exception, 2, 5));
    EXPECT_EQ(ReadError(client.get()), EMBXACK);
    EXPECT_EQ(ReadError(client.get()), EMBXACK);
    EXPECT_EQ(ReadError(client.get()), 0);

    sim.Faults().Inject(sim::Fault::Of(sim::FaultKind::Exception, sim::kUntilCleared, 0x0B));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadError(client.get()), EMBXGTAR) << i;
    }
    sim.Faults().Clear();
    EXPECT_EQ(ReadError(client.get()), 0);
}

TEST(LibmodbusPeerTcp, ReconnectsAfterDrop) {
    Simulator sim(Link::Tcp);
    ASSERT_TRUE(sim.Started());
    sim.Faults().Inject(sim::Fault::Of(sim::FaultKind::Drop, 1));
    Client client = sim.Connect();
    ASSERT_TRUE(client);
    EXPECT_NE(ReadError(client.get()), 0);
    // The context keeps its address, unit and time limit across a close, so it can connect again.
    // Without the close, the new socket would replace the old one and leave it open.
    modbus_close(client.get());
    ASSERT_EQ(modbus_connect(client.get()), 0);
    EXPECT_EQ(ReadError(client.get()), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, LibmodbusPeer, testing::Values(Link::Tcp, Link::Rtu),
                         [](const testing::TestParamInfo<Link>& param) {
                             return std::string(param.param == Link::Tcp ? "Tcp" : "Rtu");
                         });

}  // namespace
