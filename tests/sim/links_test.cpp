// The simulator's links driven byte by byte: text lines between frames, unit filtering,
// resynchronisation, several clients, and what makes a link close.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sim/modbus_server.h"
#include "sim/register_memory.h"
#include "sim/rtu_endpoint.h"
#include "sim/tcp_endpoint.h"
#include "tests/sim/raw_link.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes Mbap(uint16_t transaction, uint16_t length, uint8_t unit) {
    return {static_cast<uint8_t>(transaction >> 8), static_cast<uint8_t>(transaction), 0,   0,
            static_cast<uint8_t>(length >> 8),      static_cast<uint8_t>(length),      unit};
}

const Bytes kReadPdu = {0x04, 0x00, 0x10, 0x00, 0x01};
const Bytes kReadAnswerPdu = {0x04, 0x02, 0x12, 0x34};

// The sensor on the link answers "@RRID" and keeps quiet otherwise.
std::string AnswerIdentity(const std::string& line) {
    return line == "@RRID" ? "@RAID 7" : "";
}

class Instrument {
public:
    explicit Instrument(uint8_t unit) : server(memory, unit) { memory.Define(0x10, 1, 0x1234); }

    sim::RegisterMemory memory;
    sim::ModbusServer server;
};

TEST(RtuLink, TextLinesAndFramesOfUnit64ShareTheLine) {
    Instrument instrument(0x40);
    instrument.server.SetTextHandler(AnswerIdentity);
    sim::RtuEndpoint endpoint(instrument.server);
    ASSERT_TRUE(endpoint.Start());
    RawLink link = RawLink::Serial(endpoint.SlavePath());
    ASSERT_TRUE(link.Open());

    const Bytes read = WithCrc(Concat({{0x40}, kReadPdu}));
    const Bytes answer = WithCrc(Concat({{0x40}, kReadAnswerPdu}));
    ASSERT_TRUE(link.Send(
        Concat({LineBytes("@RRID"), read, LineBytes("@RRXX"), read, LineBytes("@RRID")})));
    const Bytes expected = Concat({LineBytes("@RAID 7"), answer, answer, LineBytes("@RAID 7")});
    EXPECT_EQ(link.Receive(expected.size()), expected);
}

TEST(TcpLink, TextLinesAndFramesShareTheConnection) {
    Instrument instrument(1);
    instrument.server.SetTextHandler(AnswerIdentity);
    sim::TcpEndpoint endpoint(instrument.server, 0);
    ASSERT_TRUE(endpoint.Start());
    RawLink link = RawLink::Tcp(endpoint.Port());
    ASSERT_TRUE(link.Open());

    // Transaction 0x4001 begins with "@" like a text line.
    ASSERT_TRUE(link.Send(
        Concat({Mbap(0x4001, 6, 1), kReadPdu, LineBytes("@RRID"), Mbap(0x4002, 6, 1), kReadPdu})));
    const Bytes expected = Concat({Mbap(0x4001, 5, 1), kReadAnswerPdu, LineBytes("@RAID 7"),
                                   Mbap(0x4002, 5, 1), kReadAnswerPdu});
    EXPECT_EQ(link.Receive(expected.size()), expected);
}

// At the line's rate an answer cannot be complete before the request and the answer have
// crossed the line, ten bit times a byte, and the turnaround has passed.
TEST(RtuLink, LineRateAnswersTakeTheWiresTime) {
    Instrument instrument(1);
    instrument.server.SetTextHandler(AnswerIdentity);
    constexpr int32_t kBaud = 9600;
    const sim::AnswerPacing pacing{std::chrono::milliseconds(3),
                                   sim::AnswerPacing::ByteTimeAt(kBaud)};
    sim::RtuEndpoint endpoint(instrument.server, sim::kDefaultQuietGap, pacing);
    ASSERT_TRUE(endpoint.Start());
    RawLink link = RawLink::Serial(endpoint.SlavePath());
    ASSERT_TRUE(link.Open());

    const Bytes read = WithCrc(Concat({{0x01}, kReadPdu}));
    const Bytes answer = WithCrc(Concat({{0x01}, kReadAnswerPdu}));
    const Bytes line = LineBytes("@RAID 7");
    const struct {
        Bytes request;
        Bytes answer;
    } exchanges[] = {{read, answer}, {LineBytes("@RRID"), line}};
    for (const auto& exchange : exchanges) {
        std::this_thread::sleep_for(pacing.FrameGap());  // a request is heard after the gap
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(link.Send(exchange.request));
        EXPECT_EQ(link.Receive(exchange.answer.size()), exchange.answer);
        const auto bytes = exchange.request.size() + exchange.answer.size();
        EXPECT_GE(std::chrono::steady_clock::now() - start,
                  pacing.turnaround + pacing.byteTime * (bytes - 1));
    }
    endpoint.Stop();  // its thread counts a byte after writing it
    const sim::LinkTraffic& traffic = endpoint.Traffic();
    EXPECT_EQ(traffic.answers, 2U);
    EXPECT_EQ(traffic.requestBytes, read.size() + LineBytes("@RRID").size());
    EXPECT_EQ(traffic.answerBytes, answer.size() + line.size());
}

// At a line rate a request is heard only after the line has been silent for the frame gap: one
// sent sooner after the last answer byte, while an answer is still due, or right behind
// another request goes unanswered, as on a wire; one sent after the gap is answered, and a
// late answer still goes out after the request that came meanwhile.
TEST(RtuLink, LineRateHearsARequestOnlyAfterTheFrameGap) {
    constexpr int32_t kBaud = 1200;  // a gap of 29 ms, so that the test cannot be too slow
    const sim::AnswerPacing pacing{std::chrono::milliseconds(1),
                                   sim::AnswerPacing::ByteTimeAt(kBaud)};
    const auto gap = std::chrono::duration_cast<std::chrono::microseconds>(pacing.FrameGap());
    const Bytes read = WithCrc(Concat({{0x01}, kReadPdu}));
    const Bytes answer = WithCrc(Concat({{0x01}, kReadAnswerPdu}));
    struct Case {
        const char* name;
        int delayMs;      // of the first answer
        bool awaitFirst;  // the second request waits for the first answer
        std::chrono::microseconds pause;
        bool together;  // both requests in one write
        size_t answers;
    };
    const Case cases[] = {
        {"right after the answer", 0, true, {}, false, 1},
        {"after the gap", 0, true, gap + std::chrono::milliseconds(5), false, 2},
        {"while a late answer is due", 150, false, std::chrono::milliseconds(20), false, 1},
        {"behind another request", 0, false, {}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Instrument instrument(1);
        if (c.delayMs > 0) {
            instrument.server.Faults().Inject(sim::Fault::Of(sim::FaultKind::Delay, 1, c.delayMs));
        }
        sim::RtuEndpoint endpoint(instrument.server, sim::kDefaultQuietGap, pacing);
        ASSERT_TRUE(endpoint.Start());
        RawLink link = RawLink::Serial(endpoint.SlavePath());
        ASSERT_TRUE(link.Open());
        Bytes heard;
        if (c.together) {
            ASSERT_TRUE(link.Send(Concat({read, read})));
        } else {
            ASSERT_TRUE(link.Send(read));
            if (c.awaitFirst) {
                heard = link.Receive(answer.size());
            }
            std::this_thread::sleep_for(c.pause);
            ASSERT_TRUE(link.Send(read));
        }
        // One answer more than expected is asked for, so that an extra one would be seen.
        const Bytes rest = link.Receive((c.answers + 1) * answer.size() - heard.size(),
                                        std::chrono::milliseconds(400));
        heard.insert(heard.end(), rest.begin(), rest.end());
        Bytes expected;
        for (size_t i = 0; i < c.answers; ++i) {
            expected.insert(expected.end(), answer.begin(), answer.end());
        }
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(endpoint.Traffic().refused, 2 - c.answers);
    }
}

// A TCP link answers after the turnaround, with no line rate.
TEST(TcpLink, TurnaroundDelaysEachAnswer) {
    Instrument instrument(1);
    const sim::AnswerPacing pacing{std::chrono::milliseconds(30), {}};
    sim::TcpEndpoint endpoint(instrument.server, 0, pacing);
    ASSERT_TRUE(endpoint.Start());
    RawLink link = RawLink::Tcp(endpoint.Port());
    ASSERT_TRUE(link.Open());
    const Bytes expected = Concat({Mbap(1, 5, 1), kReadAnswerPdu});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(link.Send(Concat({Mbap(1, 6, 1), kReadPdu})));
    EXPECT_EQ(link.Receive(expected.size()), expected);
    EXPECT_GE(std::chrono::steady_clock::now() - start, pacing.turnaround);
}

TEST(RtuLink, IgnoresTextWithoutHandlerOtherUnitsAndGarbage) {
    Instrument instrument(1);
    sim::RtuEndpoint endpoint(instrument.server, std::chrono::milliseconds{5});
    ASSERT_TRUE(endpoint.Start());
    RawLink link = RawLink::Serial(endpoint.SlavePath());
    ASSERT_TRUE(link.Open());

    // Only the last frame is ours; the garbage costs a quiet gap, then the line resyncs.
    const Bytes forUnit2 = WithCrc(Concat({{0x02}, kReadPdu}));
    const Bytes ours = WithCrc(Concat({{0x01}, kReadPdu}));
    ASSERT_TRUE(link.Send(Concat({LineBytes("@RRID"), forUnit2, {0xFF, 0x00, 0x13}, ours})));
    EXPECT_EQ(link.Receive(7), WithCrc(Concat({{0x01}, kReadAnswerPdu})));
}

TEST(RtuLink, ServesClientAfterClientOnTheSamePseudoTerminal) {
    Instrument instrument(1);
    sim::RtuEndpoint endpoint(instrument.server);
    ASSERT_TRUE(endpoint.Start());
    const Bytes ours = WithCrc(Concat({{0x01}, kReadPdu}));
    for (int client = 0; client < 3; ++client) {
        RawLink link = RawLink::Serial(endpoint.SlavePath());
        ASSERT_TRUE(link.Open());
        ASSERT_TRUE(link.Send(ours));
        EXPECT_EQ(link.Receive(7), WithCrc(Concat({{0x01}, kReadAnswerPdu}))) << client;
    }
}

TEST(RtuLink, DropLeavesOneRequestUnansweredAndTheLineOpen) {
    Instrument instrument(1);
    instrument.server.Faults().Inject(sim::Fault::Of(sim::FaultKind::Drop, 1));
    sim::RtuEndpoint endpoint(instrument.server);
    ASSERT_TRUE(endpoint.Start());
    RawLink link = RawLink::Serial(endpoint.SlavePath());
    ASSERT_TRUE(link.Open());
    const Bytes first = WithCrc({0x01, 0x04, 0x00, 0x10, 0x00, 0x01});
    const Bytes second = WithCrc({0x01, 0x06, 0x00, 0x10, 0x00, 0x05});
    ASSERT_TRUE(link.Send(Concat({first, second})));
    EXPECT_EQ(link.Receive(second.size()), second);  // the write's echo, and nothing before it
}

TEST(TcpLink, ServesSeveralClientsAndClosesOnlyAnUnreadableOne) {
    Instrument instrument(1);
    sim::TcpEndpoint endpoint(instrument.server, 0);
    ASSERT_TRUE(endpoint.Start());
    RawLink first = RawLink::Tcp(endpoint.Port());
    RawLink second = RawLink::Tcp(endpoint.Port());
    RawLink broken = RawLink::Tcp(endpoint.Port());
    ASSERT_TRUE(first.Open() && second.Open() && broken.Open());

    // A length field below unit and function leaves no way to find the next frame.
    ASSERT_TRUE(broken.Send(Concat({Mbap(1, 1, 1), kReadPdu})));
    EXPECT_TRUE(broken.Receive(1).empty());
    EXPECT_TRUE(broken.PeerClosed());

    for (RawLink* link : {&second, &first}) {
        ASSERT_TRUE(link->Send(Concat({Mbap(9, 6, 1), kReadPdu})));
        EXPECT_EQ(link->Receive(11), Concat({Mbap(9, 5, 1), kReadAnswerPdu}));
    }
}

TEST(Endpoints, StopWhileAnswersAreHeldBackAndStartAgain) {
    Instrument instrument(1);
    instrument.server.Faults().Inject(
        sim::Fault::Of(sim::FaultKind::Delay, sim::kUntilCleared, 60'000));
    sim::TcpEndpoint tcp(instrument.server, 0);
    sim::RtuEndpoint rtu(instrument.server);
    ASSERT_TRUE(tcp.Start());
    ASSERT_TRUE(rtu.Start());
    EXPECT_FALSE(tcp.Start());
    RawLink link = RawLink::Tcp(tcp.Port());
    ASSERT_TRUE(link.Send(Concat({Mbap(1, 6, 1), kReadPdu})));
    RawLink serial = RawLink::Serial(rtu.SlavePath());
    ASSERT_TRUE(serial.Send(WithCrc(Concat({{0x01}, kReadPdu}))));
    tcp.Stop();
    rtu.Stop();
    EXPECT_TRUE(link.Receive(1).empty());
    EXPECT_TRUE(link.PeerClosed());

    instrument.server.Faults().Clear();
    ASSERT_TRUE(tcp.Start());
    RawLink again = RawLink::Tcp(tcp.Port());
    ASSERT_TRUE(again.Send(Concat({Mbap(2, 6, 1), kReadPdu})));
    EXPECT_EQ(again.Receive(11), Concat({Mbap(2, 5, 1), kReadAnswerPdu}));
}

}  // namespace
