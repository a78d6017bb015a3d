// Fast pacing against the simulated instrument on a line-rate pseudo-terminal and on loopback
// TCP: every fault of the simulator's plan ends an exchange as standard pacing ends it, an
// answer in pieces is read whole, a late answer never answers the next request, and two
// failed attempts in a row drop the link to standard pacing until it is opened again.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "modbus/modbus_ascii_master.h"
#include "sim/modbus_server.h"
#include "sim/register_memory.h"
#include "sim/rtu_endpoint.h"
#include "sim/tcp_endpoint.h"
#include "tests/temp_dir.h"
#include "tests/transport/link_peers.h"

namespace {

using S = ModbusStatus;
using sim::Fault;
using sim::FaultKind;

constexpr uint8_t kUnit = 1;
constexpr int32_t kBaud = 115200;
constexpr uint16_t kFirst = 0x0800;   // two registers
constexpr uint16_t kSecond = 0x0900;  // one register of another value
const std::array<uint8_t, 4> kFirstData = {0x12, 0x34, 0x56, 0x78};
const std::array<uint8_t, 2> kSecondData = {0x0A, 0xBC};
// Chunks of one size, each register holding its own address, read one after the other as a
// journal is read: the answer to another chunk passes every check of the frame, so only the
// data tells it.
constexpr uint16_t kChunkStart = 0x2000;
constexpr uint16_t kChunkCount = 16;
constexpr uint16_t kChunks = 3;
// An answer this late has missed the fast time limit (allowance 50 ms) but not the read
// passes of standard pacing, and arrives during the pause after the attempt.
constexpr int kLateMs = 90;

// The protocol's pauses, shortened where they only cost time; the pause after a failed
// attempt stays long enough for a late answer to arrive within it.
ModbusTiming Timing() {
    ModbusTiming timing;
    timing.readPauseMs = 20;
    timing.attemptPauseMs = 150;
    timing.busyPauseMs = 2;
    timing.tcpLimits = {1000, 300};
    return timing;
}

enum class Link { Rtu, Tcp };

// The instrument's memory served on one link, answering after 2 ms, and on the serial line
// at its rate; a master opened on that link with the pacing under test.
class FastPacing : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override {
        const std::array<uint16_t, 2> first = {0x1234, 0x5678};
        memory_.Define(kFirst, first);
        memory_.Define(kSecond, 1, 0x0ABC);
        std::vector<uint16_t> own(kChunks * kChunkCount);
        for (size_t r = 0; r < own.size(); ++r) {
            own[r] = static_cast<uint16_t>(kChunkStart + r);
        }
        memory_.Define(kChunkStart, own);
        server_.SetTextHandler(
            [](const std::string& line) { return line == "@RRID" ? "@RAID 7" : ""; });
        Serve();
        master_.SetTiming(Timing());
    }
    // Serves the link anew; a serial line hears a request only after the frame gap and
    // lineRelease of silence.
    void Serve(std::chrono::microseconds lineRelease = {}) {
        master_.Close();
        rtu_.reset();
        tcp_.reset();
        sim::AnswerPacing pacing{std::chrono::milliseconds(2), {}, lineRelease};
        if (GetParam() == Link::Tcp) {
            tcp_ = std::make_unique<sim::TcpEndpoint>(server_, 0, pacing);
            ASSERT_TRUE(tcp_->Start());
        } else {
            pacing.byteTime = sim::AnswerPacing::ByteTimeAt(kBaud);
            rtu_ = std::make_unique<sim::RtuEndpoint>(server_, sim::kDefaultQuietGap, pacing);
            ASSERT_TRUE(rtu_->Start());
            master_.SetPortResolver([this](int) { return rtu_->SlavePath(); });
        }
    }
    // Requests the serial line did not hear because they broke its gap.
    uint64_t Refused() const { return rtu_ ? rtu_->Traffic().refused.load() : 0; }
    void Open(ModbusPacing pacing) {
        master_.Close();
        master_.SetPacing(pacing);
        ASSERT_TRUE(GetParam() == Link::Tcp ? master_.OpenTcp(kUnit, kLoopback, tcp_->Port())
                                            : master_.OpenSerial(1, kBaud));
    }

    // Reads count registers at start; the data read, empty on failure.
    S Read(uint16_t start, uint16_t count, std::vector<uint8_t>& data, bool retry = true) {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        const S status = master_.Transact(kUnit, 4, start, count, bytes, length, retry);
        data.assign(bytes == nullptr ? nullptr : bytes,
                    bytes == nullptr ? nullptr : bytes + length);
        return status;
    }
    // The read under test and, in a single attempt, the one after it.
    S ReadBoth(std::vector<uint8_t>& first, std::vector<uint8_t>& second) {
        const S status = Read(kFirst, 2, first);
        EXPECT_EQ(Read(kSecond, 1, second, false), S::Success);
        return status;
    }

    sim::RegisterMemory memory_;
    sim::ModbusServer server_{memory_, kUnit};
    std::unique_ptr<sim::TcpEndpoint> tcp_;
    std::unique_ptr<sim::RtuEndpoint> rtu_;
    ModbusAsciiMaster master_;  // closed first, before the links stop
};

struct FaultCase {
    const char* name;
    Fault fault;
    S expected;  // with retry, in either pacing
};

Fault Once(FaultKind kind, int value = 0, int gapMs = 0) {
    return Fault::Of(kind, 1, value, gapMs);
}

// Each fault of the plan ends the read as standard pacing ends it, and the read after it gets
// its own answer: nothing of the spoilt exchange is left on the link.
TEST_P(FastPacing, EveryFaultEndsTheExchangeAsInStandardPacing) {
    const FaultCase cases[] = {
        {"none", Once(FaultKind::Delay, 0), S::Success},
        {"no answer once", Once(FaultKind::NoAnswer), S::Success},
        {"peer closes once", Once(FaultKind::Drop), S::Success},
        {"no answer", Fault::Of(FaultKind::NoAnswer), S::NoAnswer},
        {"bad CRC once", Once(FaultKind::BadCrc), S::Success},
        {"bad CRC", Fault::Of(FaultKind::BadCrc),
         GetParam() == Link::Tcp ? S::Success : S::NoAnswer},
        {"wrong unit once", Once(FaultKind::WrongUnit), S::Success},
        {"wrong unit", Fault::Of(FaultKind::WrongUnit), S::NoAnswer},
        {"busy", Fault::Of(FaultKind::Exception, sim::kUntilCleared, 5), S::Busy},
        {"gateway", Fault::Of(FaultKind::Exception, sim::kUntilCleared, 0x0B), S::NoAnswer},
        {"in pieces", Once(FaultKind::Split, 3, 8), S::Success},
        {"stale transaction", Once(FaultKind::StaleTransaction), S::Success},
        {"late", Once(FaultKind::Delay, kLateMs), S::Success},
        {"short", Fault::Of(FaultKind::Short, sim::kUntilCleared, 1), S::NoAnswer},
    };
    for (const FaultCase& c : cases) {
        for (const ModbusPacing pacing : {ModbusPacing::Standard, ModbusPacing::Fast}) {
            SCOPED_TRACE(std::string(c.name) +
                         (pacing == ModbusPacing::Fast ? ", fast" : ", standard"));
            Open(pacing);
            server_.Faults().Inject(c.fault);
            std::vector<uint8_t> first;
            std::vector<uint8_t> second;
            const S status = Read(kFirst, 2, first);
            server_.Faults().Clear();
            EXPECT_EQ(status, c.expected);
            if (status == S::Success) {
                EXPECT_EQ(first, std::vector<uint8_t>(kFirstData.begin(), kFirstData.end()));
            }
            // A single attempt: whatever the link still held would spoil it.
            ASSERT_EQ(Read(kSecond, 1, second, false), S::Success);
            EXPECT_EQ(second, std::vector<uint8_t>(kSecondData.begin(), kSecondData.end()));
        }
    }
}

// A connection the instrument closes is a lost link in either pacing: the next attempt
// connects again and gets the answer, and the trace says why the attempt was lost. A serial
// line cannot be closed, so there it is a silent instrument and the trace has no such line.
TEST_P(FastPacing, ClosedConnectionIsTracedAndTheNextAttemptReconnects) {
    for (const ModbusPacing pacing : {ModbusPacing::Standard, ModbusPacing::Fast}) {
        SCOPED_TRACE(pacing == ModbusPacing::Fast ? "fast" : "standard");
        TempDir dir;
        Open(pacing);
        ASSERT_TRUE(master_.OpenTrace((dir / "trace.txt").string()));
        server_.Faults().Inject(Once(FaultKind::Drop));
        std::vector<uint8_t> first;
        ASSERT_EQ(Read(kFirst, 2, first), S::Success);
        EXPECT_EQ(first, std::vector<uint8_t>(kFirstData.begin(), kFirstData.end()));
        master_.CloseTrace();
        const std::string trace = ReadBytes(dir / "trace.txt");
        EXPECT_EQ(trace.find("прибор закрыл соединение") != std::string::npos,
                  GetParam() == Link::Tcp)
            << trace;
    }
}

// Link faults as they meet a journal read, in both pacings: every chunk read returns its own
// registers or fails, never another chunk's. A peer that closes once costs an attempt; an
// answer that comes after the attempt was given up (and after the line was read empty for the
// attempt pause) is waited out before the next request instead of being taken for its answer;
// an instrument that needs more silence than the frame gap misses the requests sent sooner,
// which then fail and are repeated, until the turnaround gives it that silence.
TEST_P(FastPacing, LinkFaultsNeverGiveAChunkAnotherChunksRegisters) {
    // Late beyond the fast time limit, the attempt pause and the quiet that used to end the
    // wait for it, and within the standard read passes (6 x (60 + 37) ms).
    constexpr int kAfterDrainMs = 400;
    constexpr std::chrono::microseconds kSlowRelease{50'000};
    struct LinkFault {
        const char* name;
        sim::FaultKind kind;
        int value;
        bool retry;
        std::chrono::microseconds lineRelease;
        int turnaroundMs;
    };
    const LinkFault faults[] = {
        {"peer closes once", FaultKind::Drop, 0, true, {}, 0},
        {"late answer after the drain", FaultKind::Delay, kAfterDrainMs, true, {}, 0},
        {"late answer after the drain, one attempt", FaultKind::Delay, kAfterDrainMs, false, {}, 0},
        {"request within the gap", FaultKind::Delay, 0, true, kSlowRelease, 0},
        {"request within the gap, turnaround", FaultKind::Delay, 0, true, kSlowRelease, 55},
    };
    ModbusTiming timing = Timing();
    timing.readPauseMs = 60;
    timing.tcpLimits.ioMs = 1000;
    for (const LinkFault& f : faults) {
        for (const ModbusPacing pacing : {ModbusPacing::Standard, ModbusPacing::Fast}) {
            SCOPED_TRACE(std::string(f.name) +
                         (pacing == ModbusPacing::Fast ? ", fast" : ", standard"));
            Serve(f.lineRelease);
            master_.SetTiming(timing);
            master_.SetTurnaround(f.turnaroundMs);
            Open(pacing);
            Fault fault = Once(f.kind, f.value);
            fault.firstRegister = kChunkStart + kChunkCount;
            server_.Faults().Inject(fault);
            int failed = 0;
            for (uint16_t chunk = 0; chunk < kChunks; ++chunk) {
                const auto start = static_cast<uint16_t>(kChunkStart + chunk * kChunkCount);
                std::vector<uint8_t> data;
                const S status = Read(start, kChunkCount, data, f.retry);
                if (status != S::Success) {
                    ++failed;
                    continue;
                }
                std::vector<uint8_t> own;
                for (uint16_t r = 0; r < kChunkCount; ++r) {
                    own.push_back(static_cast<uint8_t>((start + r) >> 8));
                    own.push_back(static_cast<uint8_t>((start + r) & 0xFF));
                }
                EXPECT_EQ(data, own) << "chunk " << chunk;
            }
            server_.Faults().Clear();
            // With the link's attempts every read gets its registers; with one, a read may
            // fail (on TCP the instrument holds the next answer back behind the late one).
            if (f.retry) {
                EXPECT_EQ(failed, 0);
            }
            // The tool itself never breaks the frame gap, nor the release it is told of.
            if (f.lineRelease.count() == 0 || f.turnaroundMs > 0) {
                EXPECT_EQ(Refused(), 0U);
            }
        }
    }
    master_.SetTurnaround(0);
}

// The answer in pieces with gaps between them costs no attempt in fast pacing, also when
// the pieces take longer than the answer's time limit: each gap stays within the allowance.
TEST_P(FastPacing, AnswerInPiecesIsReadWholeWithoutAFailedAttempt) {
    Open(ModbusPacing::Fast);
    server_.Faults().Inject(Fault::Of(FaultKind::Split, sim::kUntilCleared, 1, 12));
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(ReadBoth(first, second), S::Success);
    }
    std::string answer;
    EXPECT_TRUE(master_.Command("@RRID", "@RAID", answer, false));
    EXPECT_EQ(answer, "7");
    EXPECT_EQ(master_.Pacing(), ModbusPacing::Fast);
    EXPECT_FALSE(master_.FellBack());
}

// Fast pacing takes an answer as soon as it is whole: with a read pause of a minute, standard
// pacing would wait that long before its first read.
TEST_P(FastPacing, AnswersAreTakenWithoutThePauseBeforeTheRead) {
    ModbusTiming timing = Timing();
    timing.readPauseMs = 60'000;
    master_.SetTiming(timing);
    Open(ModbusPacing::Fast);
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    ASSERT_EQ(ReadBoth(first, second), S::Success);
    std::string answer;
    ASSERT_TRUE(master_.Command("@RRID", "@RAID", answer, false));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_P(FastPacing, TwoFailedAttemptsInARowDropTheLinkToStandardPacing) {
    Open(ModbusPacing::Fast);
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    // Failed attempts with a good answer between them are not in a row.
    for (int round = 0; round < 2; ++round) {
        server_.Faults().Inject(Once(FaultKind::NoAnswer));
        ASSERT_EQ(Read(kFirst, 2, first), S::Success);
    }
    EXPECT_EQ(master_.Pacing(), ModbusPacing::Fast);
    EXPECT_FALSE(master_.FellBack());

    server_.Faults().Inject(Fault::Of(FaultKind::NoAnswer, 2));
    ASSERT_EQ(Read(kFirst, 2, first), S::Success);  // the third attempt, in standard pacing
    EXPECT_EQ(first, std::vector<uint8_t>(kFirstData.begin(), kFirstData.end()));
    EXPECT_EQ(master_.Pacing(), ModbusPacing::Standard);
    EXPECT_TRUE(master_.FellBack());
    EXPECT_EQ(master_.ChosenPacing(), ModbusPacing::Fast);
    ASSERT_EQ(ReadBoth(first, second), S::Success);
    EXPECT_EQ(master_.Pacing(), ModbusPacing::Standard);

    // The next link starts with the choice again.
    master_.Close();
    ASSERT_TRUE(GetParam() == Link::Tcp ? master_.OpenTcp(kUnit, kLoopback, tcp_->Port())
                                        : master_.OpenSerial(1, kBaud));
    EXPECT_EQ(master_.Pacing(), ModbusPacing::Fast);
    EXPECT_FALSE(master_.FellBack());
}

// A sensor that does not answer costs failed attempts like a silent instrument.
TEST_P(FastPacing, SilentSensorCountsTowardsTheFallback) {
    Open(ModbusPacing::Fast);
    std::string answer;
    EXPECT_FALSE(master_.Command("@RRXX", "@RAXX", answer, true));
    EXPECT_TRUE(master_.FellBack());
    EXPECT_TRUE(master_.Command("@RRID", "@RAID", answer, false));
    EXPECT_EQ(answer, "7");
}

INSTANTIATE_TEST_SUITE_P(Links, FastPacing, ::testing::Values(Link::Rtu, Link::Tcp),
                         [](const ::testing::TestParamInfo<Link>& link) {
                             return link.param == Link::Tcp ? std::string("Tcp")
                                                            : std::string("Rtu");
                         });

}  // namespace
