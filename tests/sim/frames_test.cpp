// Frame handling without links: cutting byte streams into requests and text lines, serving
// request PDUs, and shaping answers under faults.
#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "sim/fault_plan.h"
#include "sim/modbus_codes.h"
#include "sim/register_memory.h"
#include "sim/request_executor.h"
#include "sim/rtu_framing.h"
#include "sim/tcp_framing.h"
#include "tests/sim/raw_link.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Kind = sim::Parsed::Kind;

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Everything one framing makes of a stream: the kinds in order, then what is left.
struct Cut {
    std::vector<Kind> kinds;
    std::vector<sim::Parsed> items;
    size_t left = 0;
};

// Calls Next until it asks for more bytes or gives up on the stream; Next takes what it has
// consumed off the front of input. Broken is listed among the kinds but NeedMore is not, so an
// empty list means that the framing only waited.
Cut CutAll(const sim::Framing& framing, Bytes input, bool quiet) {
    Cut cut;
    for (;;) {
        sim::Parsed parsed = framing.Next(input, quiet);
        if (parsed.kind == Kind::NeedMore || parsed.kind == Kind::Broken) {
            if (parsed.kind == Kind::Broken) {
                cut.kinds.push_back(parsed.kind);
            }
            cut.left = input.size();
            return cut;
        }
        if (parsed.kind != Kind::Dropped || cut.kinds.empty() ||
            cut.kinds.back() != Kind::Dropped) {
            cut.kinds.push_back(parsed.kind);  // a run of dropped bytes counts once
        }
        // Each dropped piece is kept here, so items can be longer than kinds.
        cut.items.push_back(std::move(parsed));
    }
}

// One stream and what must come of it. With quiet set, the line is taken to have fallen silent
// after the input; left is the number of bytes still waiting in the buffer.
struct StreamCase {
    const char* name;
    Bytes input;
    bool quiet;
    std::vector<Kind> kinds;
    size_t left;
};

void ExpectCuts(const sim::Framing& framing, std::span<const StreamCase> cases) {
    for (const auto& c : cases) {
        // Puts the case name into the failure message, since the cases share the two checks below.
        SCOPED_TRACE(c.name);
        const Cut cut = CutAll(framing, c.input, c.quiet);
        EXPECT_EQ(cut.kinds, c.kinds);
        EXPECT_EQ(cut.left, c.left);
    }
}

// Unit 1, function 4, start 0x0800, count 2: six bytes, and eight with the CRC.
const Bytes kReadClock = WithCrc({0x01, 0x04, 0x08, 0x00, 0x00, 0x02});

// The two garbage prefixes differ in what they look like. 0x05 0x06 reads as unit 5 with function
// 6, whose request has a fixed length of 8 bytes, so its CRC can be checked and the bytes dropped
// at once. 0xFF 0x00 names function 0, which gives no length to go by, so all 2 + 8 = 10 bytes
// wait until the line is quiet.
TEST(RtuFraming, CutsStreamsIntoFramesTextLinesAndGarbage) {
    // Unit 64 is 0x40, the same byte as the "@" that opens a text line, so the first byte alone
    // cannot tell the two apart.
    const Bytes unit64Read = WithCrc({0x40, 0x04, 0x00, 0x10, 0x00, 0x01});
    Bytes badCrc = kReadClock;
    // Flips one bit of the CRC and leaves the length right, so only the checksum can reject the
    // frame.
    badCrc.back() ^= 0x01;
    // 0x7D is 125 registers and 0xFA their 250 data bytes. With 7 bytes in front and 2 of CRC the
    // frame has 259 bytes, more than the 256 of a standard RTU frame, and must still come out as
    // one.
    const Bytes longWrite = WithCrc(Concat({0x01, 0x10, 0x00, 0x00, 0x00, 0x7D, 0xFA}, Bytes(250)));
    const Bytes halfFrame(kReadClock.begin(), kReadClock.begin() + 5);
    // Function 0x2B has no length the framing knows, so the 5 + 2 = 7 bytes are held until silence
    // marks their end.
    const Bytes unknownFunction = WithCrc({0x01, 0x2B, 0x0E, 0x01, 0x00});
    // 302 bytes without a line end. While the line is busy, 46 are dropped and 256 kept; at quiet
    // everything goes.
    const Bytes overLongLine = Concat({'@', 'R'}, Bytes(300, 'A'));
    // clang-format off
    const StreamCase cases[] = {
        {"published read frame", kReadClock, false, {Kind::Frame}, 0},
        {"half a frame waits", halfFrame, false, {}, 5},
        {"half a frame is garbage once quiet", halfFrame, true, {Kind::Dropped}, 0},
        {"garbage holds the line until quiet", Concat({0xFF, 0x00}, kReadClock), false, {}, 10},
        {"leading garbage is skipped at quiet", Concat({0xFF, 0x00}, kReadClock), true,
            {Kind::Dropped, Kind::Frame}, 0},
        {"garbage read as a fixed-length frame is skipped at once",
            Concat({0x05, 0x06}, kReadClock), false, {Kind::Dropped, Kind::Frame}, 0},
        {"bad CRC is skipped, the next frame found at quiet", Concat(badCrc, kReadClock), true,
            {Kind::Dropped, Kind::Frame}, 0},
        {"unit 64 frame is Modbus", unit64Read, false, {Kind::Frame}, 0},
        {"text line", LineBytes("@RRID"), false, {Kind::TextLine}, 0},
        {"text, unit 64 frame, text",
            Concat(Concat(LineBytes("@RRID"), unit64Read), LineBytes("@RA1")), false,
            {Kind::TextLine, Kind::Frame, Kind::TextLine}, 0},
        {"unfinished text line waits", {'@', 'R', 'R'}, false, {}, 3},
        {"over-long text line is cut to a frame's worth", overLongLine, false, {Kind::Dropped}, 256},
        {"over-long text line is garbage at quiet", overLongLine, true, {Kind::Dropped}, 0},
        {"unknown function waits for quiet", unknownFunction, false, {}, 7},
        {"unknown function ends at quiet", unknownFunction, true, {Kind::Frame}, 0},
        {"write of 125 registers is cut by its byte count", longWrite, false, {Kind::Frame}, 0},
    };
    // clang-format on
    ExpectCuts(sim::RtuFraming{}, cases);
}

TEST(RtuFraming, FrameCarriesUnitAndPduWithoutCrc) {
    const sim::RtuFraming framing;
    Bytes input = kReadClock;
    const sim::Parsed parsed = framing.Next(input, false);
    ASSERT_EQ(parsed.kind, Kind::Frame);
    EXPECT_EQ(parsed.request.unit, 1);
    // The eight bytes lose the unit in front and the two CRC bytes behind, which leaves five.
    EXPECT_EQ(parsed.request.pdu, (Bytes{0x04, 0x08, 0x00, 0x00, 0x02}));
    // Wrapping an answer puts the CRC behind it, low byte first.
    EXPECT_EQ(framing.Wrap(0, 1, Bytes{0x84, 0x02}), (Bytes{0x01, 0x84, 0x02, 0xC2, 0xC1}));
}

// Builds the seven-byte Modbus TCP header, high byte first. The length counts the unit byte and
// the PDU, so a five-byte PDU needs 6: Mbap(0x4001, 0, 6, 1) gives 40 01 00 00 00 06 01. It is a
// plain parameter, so that the cases can also pass a wrong one.
Bytes Mbap(uint16_t transaction, uint16_t protocol, uint16_t length, uint8_t unit) {
    return {static_cast<uint8_t>(transaction >> 8),
            static_cast<uint8_t>(transaction),
            static_cast<uint8_t>(protocol >> 8),
            static_cast<uint8_t>(protocol),
            static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length),
            unit};
}

// A foreign protocol id still comes with a usable length, so that frame is skipped whole and the
// next one found. A bad length leaves no way to find the next header, so the stream is Broken and
// its 7 + 5 = 12 bytes stay. Length 1 has room for the unit but no function; length 255 would mean
// a PDU of 254 bytes, one above the Modbus limit of 253.
TEST(TcpFraming, CutsStreamsIntoFramesAndTextLines) {
    const Bytes read = {0x04, 0x08, 0x00, 0x00, 0x02};
    const Bytes atTransaction = Concat(Mbap(0x4001, 0, 6, 1), read);  // starts with "@"
    // All 303 bytes stay, as TCP gives the line up as Broken where RTU drops bytes and goes on.
    const Bytes overLongLine = Concat({'@', 'R', 'R'}, Bytes(300, 'A'));
    // clang-format off
    const StreamCase cases[] = {
        {"published read frame", Concat(Mbap(1, 0, 6, 1), read), false, {Kind::Frame}, 0},
        {"header alone waits", Mbap(1, 0, 6, 1), false, {}, 7},
        {"transaction with high byte 0x40 is a frame", atTransaction, false, {Kind::Frame}, 0},
        {"text line between frames",
            Concat(Concat(atTransaction, LineBytes("@RRID")), atTransaction), false,
            {Kind::Frame, Kind::TextLine, Kind::Frame}, 0},
        {"other protocol id is skipped by its length",
            Concat(Concat(Mbap(1, 7, 6, 1), read), Concat(Mbap(2, 0, 6, 1), read)), false,
            {Kind::Dropped, Kind::Frame}, 0},
        {"length below unit and function", Concat(Mbap(1, 0, 1, 1), read), false,
            {Kind::Broken}, 12},
        {"length beyond the largest PDU", Concat(Mbap(1, 0, 255, 1), read), false,
            {Kind::Broken}, 12},
        {"over-long text line", overLongLine, false, {Kind::Broken}, 303},
    };
    // clang-format on
    ExpectCuts(sim::TcpFraming{}, cases);
}

TEST(TcpFraming, FrameCarriesTransactionUnitAndPdu) {
    const sim::TcpFraming framing;
    Bytes input = Concat(Mbap(0x4001, 0, 6, 9), {0x04, 0x08, 0x00, 0x00, 0x02});
    const sim::Parsed parsed = framing.Next(input, false);
    ASSERT_EQ(parsed.kind, Kind::Frame);
    EXPECT_EQ(parsed.request.transaction, 0x4001);
    EXPECT_EQ(parsed.request.unit, 9);
    EXPECT_EQ(parsed.request.pdu, (Bytes{0x04, 0x08, 0x00, 0x00, 0x02}));
    // The length is worked out anew for the answer: one unit byte and two PDU bytes make 3.
    EXPECT_EQ(framing.Wrap(0x4001, 9, Bytes{0x84, 0x02}),
              (Bytes{0x40, 0x01, 0x00, 0x00, 0x00, 0x03, 0x09, 0x84, 0x02}));
}

// Arbitrary bytes, fed in pieces of changing size, and every frame found in them served: the
// buffers stay bounded and a quiet line clears what is left (the sanitizer builds watch the
// indexing).
TEST(Framing, ArbitraryBytesStayBoundedAndServeSafely) {
    // The fixed seed makes a failing run repeat with the same bytes.
    std::mt19937 random(20240601);
    sim::RegisterMemory memory;
    // Defines all 65536 addresses, so that random requests get through to the memory instead of
    // being refused as undefined.
    memory.Define(0, 0x10000, 1);
    const sim::RtuFraming rtu;
    const sim::TcpFraming tcp;
    for (const sim::Framing* framing :
         {static_cast<const sim::Framing*>(&rtu), static_cast<const sim::Framing*>(&tcp)}) {
        Bytes input;
        for (int round = 0; round < 2000; ++round) {
            // Adds 0 to 39 bytes a round, so frames get split across rounds and some rounds bring
            // nothing.
            for (size_t n = random() % 40; n > 0; --n) {
                input.push_back(static_cast<uint8_t>(random()));
            }
            sim::Parsed parsed;
            // Drains the buffer until the framing waits or gives up; the size check below then
            // measures only what it could not yet decide on.
            do {
                parsed = framing->Next(input, false);
                if (parsed.kind == Kind::Frame) {
                    const Bytes answer = sim::ExecuteRequest(memory, parsed.request.pdu);
                    EXPECT_LE(answer.size(), sim::kMaxPdu);
                }
            } while (parsed.kind != Kind::NeedMore && parsed.kind != Kind::Broken);
            if (parsed.kind == Kind::Broken) {
                input.clear();  // a TCP link would close here
            }
            ASSERT_LE(input.size(), sim::kMaxRtuFrame + 9);
        }
        // Applies only to a framing that ends frames at silence; for the other the loop is skipped
        // and the check below holds by itself. Each quiet call must take something off the input,
        // down to an empty buffer.
        while (framing->EndsAtQuiet() && framing->Next(input, true).kind != Kind::NeedMore) {
        }
        EXPECT_TRUE(!framing->EndsAtQuiet() || input.empty());
    }
}

struct RequestCase {
    const char* name;
    Bytes pdu;
    Bytes answer;
};

// Only registers 0x10 and 0x11 are defined. A refusal is the function with its top bit set and an
// exception code: 1 for the function, 2 for the address, 3 for the data. Reads stop at 125
// registers and multiple writes at 123, so 0x7E and 0x7C are each one too many. Reading 126 from
// 0x10 would also leave the defined range, yet answers 3: the count is judged before the
// addresses.
TEST(ExecuteRequest, ServesDefinedRegistersAndBoundsEveryField) {
    const RequestCase cases[] = {
        {"read two", {0x04, 0x00, 0x10, 0x00, 0x02}, {0x04, 0x04, 0x12, 0x34, 0x00, 0x07}},
        {"read past the defined range", {0x04, 0x00, 0x11, 0x00, 0x02}, {0x84, 0x02}},
        {"read of count 0", {0x04, 0x00, 0x10, 0x00, 0x00}, {0x84, 0x03}},
        {"read of count 126", {0x04, 0x00, 0x10, 0x00, 0x7E}, {0x84, 0x03}},
        {"read beyond the address space", {0x04, 0xFF, 0xFF, 0x00, 0x02}, {0x84, 0x02}},
        {"read with a short PDU", {0x04, 0x00, 0x10}, {0x84, 0x03}},
        {"write single echoes", {0x06, 0x00, 0x11, 0xAB, 0xCD}, {0x06, 0x00, 0x11, 0xAB, 0xCD}},
        {"write single undefined", {0x06, 0x00, 0x20, 0x00, 0x01}, {0x86, 0x02}},
        {"write multiple",
         {0x10, 0x00, 0x10, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02},
         {0x10, 0x00, 0x10, 0x00, 0x02}},
        {"write multiple with a byte count off by one",
         {0x10, 0x00, 0x10, 0x00, 0x02, 0x03, 0x00, 0x01, 0x00},
         {0x90, 0x03}},
        {"write multiple with data missing",
         {0x10, 0x00, 0x10, 0x00, 0x02, 0x04, 0x00},
         {0x90, 0x03}},
        {"write multiple of count 124",
         Concat({0x10, 0x00, 0x00, 0x00, 0x7C, 0xF8}, Bytes(248)),
         {0x90, 0x03}},
        {"read holding registers is not served", {0x03, 0x00, 0x10, 0x00, 0x01}, {0x83, 0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new memory for each case keeps the write cases from changing what another case reads.
        sim::RegisterMemory memory;
        memory.Define(0x10, std::vector<uint16_t>{0x1234, 0x0007});
        EXPECT_EQ(sim::ExecuteRequest(memory, c.pdu), c.answer);
    }
}

TEST(ExecuteRequest, ReadsBackWhatWasWritten) {
    sim::RegisterMemory memory;
    // Defines 0x100 to 0x102 as zero; 0x103 stays undefined for the refused write at the end.
    memory.Define(0x100, 3, 0);
    sim::ExecuteRequest(memory, Bytes{0x10, 0x01, 0x00, 0x00, 0x02, 0x04, 0xBE, 0xEF, 0x00, 0x05});
    sim::ExecuteRequest(memory, Bytes{0x06, 0x01, 0x02, 0x00, 0x09});
    EXPECT_EQ(sim::ExecuteRequest(memory, Bytes{0x04, 0x01, 0x00, 0x00, 0x03}),
              (Bytes{0x04, 0x06, 0xBE, 0xEF, 0x00, 0x05, 0x00, 0x09}));
    // A refused write changes nothing, not even its defined part.
    sim::ExecuteRequest(memory, Bytes{0x10, 0x01, 0x02, 0x00, 0x02, 0x04, 0, 1, 0, 1});
    // That write covered 0x102 and 0x103. The second is undefined, so the first keeps its 9
    // instead of becoming 1.
    EXPECT_EQ(memory.Get(0x102), 9);
}

// Each Take stands for one request and uses up one count of every fault it meets. The exception,
// with a count of 2, hits requests 0 and 1, while the delay hits all four alongside it.
TEST(FaultPlan, EachFaultSpoilsItsOwnNumberOfRequests) {
    sim::FaultPlan plan;
    plan.Inject(sim::Fault::Of(sim::FaultKind::Exception, 2, 5));
    plan.Inject(sim::Fault::Of(sim::FaultKind::Delay, sim::kUntilCleared, 10));
    for (int request = 0; request < 4; ++request) {
        const sim::AnswerFaults faults = plan.Take();
        EXPECT_EQ(faults[sim::FaultKind::Exception].has_value(), request < 2) << request;
        EXPECT_TRUE(faults[sim::FaultKind::Delay].has_value()) << request;
    }
    EXPECT_EQ(plan.Met(sim::FaultKind::Exception), 2);
    EXPECT_EQ(plan.Met(sim::FaultKind::Delay), 4);
    EXPECT_EQ(plan.Met(sim::FaultKind::NoAnswer), 0);
    // Removes the faults still pending, even one injected with kUntilCleared.
    plan.Clear();
    EXPECT_FALSE(plan.Take()[sim::FaultKind::Delay].has_value());
    EXPECT_EQ(plan.Met(sim::FaultKind::Delay), 4);  // what was met stays counted
}

TEST(FaultPlan, AFaultKeptForARegisterMeetsOnlyItsRequests) {
    sim::FaultPlan plan;
    sim::Fault refusal = sim::Fault::Of(sim::FaultKind::Exception, 1, 4);
    refusal.firstRegister = 0x3202;
    plan.Inject(refusal);
    // A request for another register, or for none, neither meets the fault nor uses up its count
    // of 1, which is still there for 0x3202.
    EXPECT_FALSE(plan.Take(0x090E)[sim::FaultKind::Exception].has_value());
    EXPECT_FALSE(plan.Take()[sim::FaultKind::Exception].has_value());
    EXPECT_TRUE(plan.Take(0x3202)[sim::FaultKind::Exception].has_value());
    EXPECT_FALSE(plan.Take(0x3202)[sim::FaultKind::Exception].has_value());  // spent
    EXPECT_EQ(plan.Met(sim::FaultKind::Exception), 1);  // only the request it spoilt

    refusal.after = 1;  // the unlock passes, the lock on the same register is refused
    plan.Inject(refusal);
    EXPECT_FALSE(plan.Take(0x3202)[sim::FaultKind::Exception].has_value());
    // The request for 0x0800 in between does not draw the refusal, which waits for the second one
    // to 0x3202.
    EXPECT_FALSE(plan.Take(0x0800)[sim::FaultKind::Exception].has_value());
    EXPECT_TRUE(plan.Take(0x3202)[sim::FaultKind::Exception].has_value());
}

TEST(ShapeAnswer, SpoilsTheAnswerAsTheFaultsSay) {
    sim::Request request;
    request.transaction = 0x0100;
    request.unit = 1;
    const Bytes answer = {0x06, 0x00, 0x11, 0x00, 0x01};
    const sim::RtuFraming rtu;
    const sim::TcpFraming tcp;
    // The undamaged frame of 1 + 5 + 2 = 8 bytes, against which the spoilt one is compared below.
    const Bytes rtuClean = rtu.Wrap(0, 1, answer);

    sim::FaultPlan plan;
    plan.Inject(sim::Fault::Of(sim::FaultKind::WrongUnit, 1));
    plan.Inject(sim::Fault::Of(sim::FaultKind::StaleTransaction, 1));
    // Both faults have a count of 1, so this Take uses them up and the plan is empty for the next
    // group.
    const sim::Delivery tcpShaped = sim::ShapeAnswer(plan.Take(), tcp, request, answer);
    ASSERT_EQ(tcpShaped.pieces.size(), 1U);
    // The unit is one too high, 2 for 1, and the transaction one behind, 0x00FF for 0x0100. The
    // length and the PDU stay as they were.
    EXPECT_EQ(tcpShaped.pieces[0].bytes, Concat(Mbap(0x00FF, 0, 6, 2), answer));

    plan.Inject(sim::Fault::Of(sim::FaultKind::BadCrc, 1));
    // Asks for three pieces with 7 ms before a later one; the delay of 40 ms then falls on the
    // first piece.
    plan.Inject(sim::Fault::Of(sim::FaultKind::Split, 1, 3, 7));
    plan.Inject(sim::Fault::Of(sim::FaultKind::Delay, 1, 40));
    const sim::Delivery rtuShaped = sim::ShapeAnswer(plan.Take(), rtu, request, answer);
    ASSERT_EQ(rtuShaped.pieces.size(), 3U);
    Bytes joined;
    for (const auto& piece : rtuShaped.pieces) {
        joined = Concat(joined, piece.bytes);
    }
    // Joined again, the pieces match the clean frame in all but the last byte, the one BadCrc
    // spoils.
    EXPECT_EQ(Bytes(joined.begin(), joined.end() - 1), Bytes(rtuClean.begin(), rtuClean.end() - 1));
    EXPECT_NE(joined.back(), rtuClean.back());
    EXPECT_EQ(rtuShaped.pieces[0].after, std::chrono::milliseconds{40});
    EXPECT_EQ(rtuShaped.pieces[2].after, std::chrono::milliseconds{7});

    // Short answers leave registers off the end of reads only, and never below none.
    const Bytes read = {0x04, 0x06, 1, 2, 3, 4, 5, 6};
    // The read answer holds three registers. Leaving off 2 keeps one, with a byte count of 2;
    // leaving off 5 keeps none, with a byte count of 0.
    for (const int registers : {2, 5}) {
        // The count of 2 lets the fault meet the write answer further down too, which must come
        // through whole.
        plan.Inject(sim::Fault::Of(sim::FaultKind::Short, 2, registers));
        const sim::Delivery shortened = sim::ShapeAnswer(plan.Take(), tcp, request, read);
        ASSERT_EQ(shortened.pieces.size(), 1U);
        const Bytes expected = registers == 2 ? Bytes{0x04, 0x02, 1, 2} : Bytes{0x04, 0x00};
        // The header length has to follow the shortened PDU: 4 + 1 = 5 for one register, 2 + 1 = 3
        // for none.
        EXPECT_EQ(shortened.pieces[0].bytes,
                  Concat(Mbap(0x0100, 0, static_cast<uint16_t>(expected.size() + 1), 1), expected));
        const sim::Delivery write = sim::ShapeAnswer(plan.Take(), tcp, request, answer);
        EXPECT_EQ(write.pieces[0].bytes, Concat(Mbap(0x0100, 0, 6, 1), answer));
    }

    plan.Inject(sim::Fault::Of(sim::FaultKind::Drop, 1));
    const sim::Delivery dropped = sim::ShapeAnswer(plan.Take(), tcp, request, answer);
    // The link closes without a byte being sent, so there are no pieces to look at.
    EXPECT_TRUE(dropped.closeLink);
    EXPECT_TRUE(dropped.pieces.empty());
}

}  // namespace
