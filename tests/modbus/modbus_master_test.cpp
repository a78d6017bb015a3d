/*
 * Runs ModbusMaster against scripted devices on a pseudo-terminal or a loopback TCP port and
 * checks what it sends, how often it tries and what status it ends with. A script is called with
 * each request and its number from 0 and returns the reply, so it can behave differently on a
 * retry. SerialMaster ties a master to such a device, while the TCP tests set up a listener
 * themselves. After the calls, the peer's list of requests shows whether something was refused
 * before sending, repeated unchanged or sent to another unit. Tables hold the cases for attempts,
 * writes and busy answers, and their rows each get a fresh link.
 */
#include "modbus/modbus_master.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>

#include "modbus/crc16.h"
#include "tests/transport/link_peers.h"

namespace {

using S = ModbusStatus;

// Short pauses; the defaults have a test of their own.
const ModbusTiming kQuick{10, 5, 1, 50, {}};

// The CRC goes out low byte first, so the 73 AB at the end of kReadClock is the value 0xAB73.
Bytes WithCrc(Bytes frame) {
    const uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

// Builds a good answer of unit 1 to a read with function 4. The byte count is a single byte, so
// data must stay below 256 bytes.
Bytes ReadAnswer(Bytes data) {
    Bytes frame = {0x01, 0x04, static_cast<uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
    return WithCrc(frame);
}

// The answer to a write of one or several registers echoes the first six bytes.
Bytes WriteEcho(const Bytes& request) {
    // For function 6 these six bytes are the whole request without its CRC. For function 16 they
    // are unit, function, start and count, and the byte count and data are left out. A shorter
    // request would make the range run past its end.
    return WithCrc(Bytes(request.begin(), request.begin() + 6));
}

// An exception carries the function with its top bit set, so 4 comes back as 0x84 and 16 as 0x90.
Bytes Exception(const Bytes& request, uint8_t code) {
    return WithCrc({request[0], static_cast<uint8_t>(request[1] | 0x80), code});
}

PeerReply Say(Bytes answer) {
    return PeerReply{{std::move(answer)}};
}

// The four data bytes of the usual answer, which are the long 0x00010002 with its low register
// first.
const Bytes kClock = {0x00, 0x02, 0x00, 0x01};
// The request that ReadClock makes the master send: unit 1, function 4, start 0x0800, 2 registers,
// then the CRC.
const Bytes kReadClock = {0x01, 0x04, 0x08, 0x00, 0x00, 0x02, 0x73, 0xAB};

// A master on a pseudo-terminal whose device side the test scripts.
class SerialMaster {
public:
    // The port is opened on the slave side first, and then the peer takes over the master side and
    // starts to answer. The timing is set before any exchange, so the tests do not run at the
    // default pace.
    explicit SerialMaster(PeerScript script, int32_t baud = 115200) {
        master.SetTiming(kQuick);
        master.SetPortResolver([this](int) { return pty.SlavePath(); });
        opened = master.OpenSerial(1, baud);
        peer = ScriptedPeer::OnFd(pty.ReleaseMaster(), std::move(script));
    }

    // Also checks on each call that the length agrees with the status: 4 bytes for the two
    // registers on success, 0 on failure.
    ModbusStatus ReadClock(bool retry, const uint8_t** out = nullptr) {
        const uint8_t* data = nullptr;
        int32_t length = 0;
        const ModbusStatus status = master.Transact(1, 4, 0x0800, 2, data, length, retry);
        EXPECT_EQ(length, status == S::Success ? 4 : 0);
        if (out != nullptr) {
            *out = data;
        }
        return status;
    }

    // Declared first and so destroyed last, after the peer and the master that use its two ends.
    PtyPair pty;
    ModbusMaster master;
    bool opened = false;
    std::unique_ptr<ScriptedPeer> peer;
};

// One exchange under a rule whose judge never accepts what came, so the attempt runs through
// all its read passes; the judge counts them.
class PassCounter : public ModbusMaster {
public:
    int PassesOfOneAttempt() {
        // The content does not matter, as the judge looks at nothing. There only has to be
        // something to send, which is what makes the TCP peer answer.
        RequestBuffer().assign({0x01});
        int passes = 0;
        AnswerRule rule;
        rule.wanted = 1;
        // On the silent serial line the judge is still called on each pass, which is why counting
        // its calls counts the passes. It refers to locals, so the rule must not outlive this
        // method.
        rule.judge = [&] {
            ++passes;
            return PassResult{PassVerdict::KeepReading};
        };
        // When the last pass still asks to keep reading, the attempt ends as NoAnswer, and with
        // retry false no second attempt adds to the count.
        EXPECT_EQ(Exchange(1, false, rule), S::NoAnswer);
        return passes;
    }
};

// An attempt reads its answer in 10 passes on a serial line of up to 9600 bit/s and on TCP,
// in 6 above 9600 bit/s. On TCP a pass without bytes would end the attempt, so the peer
// answers each request with a byte that the passes keep judging.
TEST(ModbusMaster, AnAttemptTakesTenReadPassesUpTo9600BitPerSecondAndOnTcp) {
    // 9600 and 19200 stand on the two sides of the limit, with 9600 itself still on the slow side.
    const struct {
        int32_t baud;
        int passes;
    } cases[] = {{4800, 10}, {9600, 10}, {19200, 6}, {115200, 6}};
    for (const auto& c : cases) {
        PtyPair pty;  // a silent device: every pass reads nothing
        PassCounter master;
        master.SetTiming(kQuick);
        master.SetPortResolver([&](int) { return pty.SlavePath(); });
        ASSERT_TRUE(master.OpenSerial(1, c.baud));
        EXPECT_EQ(master.PassesOfOneAttempt(), c.passes) << c.baud;
    }

    LoopbackListener listener;
    auto peer =
        ScriptedPeer::OnListener(listener.Fd(), [](const Bytes&, int) { return Say({0x01}); });
    PassCounter master;
    master.SetTiming(kQuick);
    ASSERT_TRUE(master.OpenTcp(1, kLoopback, listener.Port()));
    EXPECT_EQ(master.PassesOfOneAttempt(), 10);
}

TEST(ModbusMaster, WithoutLinkNothingIsSent) {
    ModbusMaster master;
    const uint8_t* data = nullptr;
    // Starts at a value other than 0 to show that the refused call resets it.
    int32_t length = 9;
    EXPECT_EQ(master.Transact(1, 4, 0x0800, 2, data, length, true), S::NotOpen);
    EXPECT_EQ(length, 0);
}

TEST(ModbusMaster, UnknownFunctionIsRefusedWithoutSending) {
    SerialMaster link([](const Bytes&, int) { return Say(ReadAnswer(kClock)); });
    ASSERT_TRUE(link.opened);
    const uint8_t* data = nullptr;
    int32_t length = 0;
    EXPECT_EQ(link.master.Transact(1, 3, 0x0800, 2, data, length, true), S::IllegalFunction);
    // 126 is one register over the limit for a read. Retry is on in both refused calls, so a frame
    // that slipped out would show up in the list below.
    EXPECT_EQ(link.master.Transact(1, 4, 0x0800, 126, data, length, true), S::IllegalDataValue);
    // A good read proves that the link works, so the single recorded request means that the two
    // calls before it sent nothing.
    ASSERT_EQ(link.ReadClock(false), S::Success);
    EXPECT_EQ(link.peer->Requests(), std::vector<Bytes>{kReadClock});
}

TEST(ModbusMaster, ReadHandsOutTheDataInsideTheAnswer) {
    SerialMaster link([](const Bytes&, int) { return Say(ReadAnswer({0x12, 0x34, 0x56, 0x78})); });
    const uint8_t* data = nullptr;
    ASSERT_EQ(link.ReadClock(false, &data), S::Success);
    EXPECT_EQ(Bytes(data, data + 4), Bytes({0x12, 0x34, 0x56, 0x78}));
    uint32_t value = 0;
    ASSERT_TRUE(link.master.ReadDateTime(1, value, false));
    // The first register, 0x1234, is the low half and the second, 0x5678, the high half.
    EXPECT_EQ(value, 0x56781234U);
}

// A device's behaviour, whether the master may retry, and the result expected from one ReadClock.
struct AttemptCase {
    const char* name;
    PeerScript script;
    bool retry;
    ModbusStatus status;
    // The number of attempts that reached the device, each of them sending kReadClock.
    size_t requests;
};

// With retry there are up to three attempts. A bad CRC, a foreign unit and exception 0x0B lead to
// another one, and if none succeeds the status is NoAnswer rather than that of the last answer.
// Exception 2 and a lost link end the call after one request in spite of retry. The answer of the
// other unit gets a fresh CRC, so the unit is the only thing wrong with it. The split answer comes
// with a 30 ms gap and still counts as one attempt, because its later passes pick up the rest.
const AttemptCase kAttemptCases[] = {
    {"corrupt crc once",
     [](const Bytes&, int i) {
         Bytes answer = ReadAnswer(kClock);
         answer.back() ^= i == 0 ? 0xFF : 0x00;
         return Say(answer);
     },
     true, S::Success, 2},
    {"exception 2", [](const Bytes& r, int) { return Say(Exception(r, 2)); }, true,
     S::IllegalDataAddress, 1},
    {"gateway failure with retry", [](const Bytes& r, int) { return Say(Exception(r, 0x0B)); },
     true, S::NoAnswer, 3},
    {"gateway failure without retry", [](const Bytes& r, int) { return Say(Exception(r, 0x0B)); },
     false, S::NoAnswer, 1},
    {"split answer",
     [](const Bytes&, int) {
         const Bytes a = ReadAnswer(kClock);
         return PeerReply{{Bytes(a.begin(), a.begin() + 4), Bytes(a.begin() + 4, a.end())}, 30};
     },
     false, S::Success, 1},
    {"other unit answers",
     [](const Bytes&, int) {
         Bytes answer = ReadAnswer(kClock);
         answer[0] = 2;
         return Say(WithCrc(Bytes(answer.begin(), answer.end() - 2)));
     },
     true, S::NoAnswer, 3},
    {"silence", [](const Bytes&, int) { return PeerReply{}; }, false, S::NoAnswer, 1},
    {"more than a frame holds", [](const Bytes&, int) { return Say(Bytes(300, 0x01)); }, false,
     S::NoAnswer, 1},
    {"device vanishes",
     [](const Bytes&, int) {
         return PeerReply{{}, 0, true};
     },
     true, S::LinkFailure, 1},
};

TEST(ModbusMaster, AttemptsFollowTheAnswers) {
    for (const auto& c : kAttemptCases) {
        // A new link for each row starts the request number at 0 again, which the row with the
        // corrupt CRC relies on.
        SerialMaster link(c.script);
        ASSERT_TRUE(link.opened) << c.name;
        EXPECT_EQ(link.ReadClock(c.retry), c.status) << c.name;
        // Every attempt sends the same frame.
        EXPECT_EQ(link.peer->Requests(), std::vector<Bytes>(c.requests, kReadClock)) << c.name;
    }
}

TEST(ModbusMaster, OpenSerialKeepsAnOpenPortAndRefusesBesideTcp) {
    PtyPair first;
    PtyPair second;
    ModbusMaster master;
    master.SetPortResolver(
        [&](int port) { return port == 1 ? first.SlavePath() : second.SlavePath(); });
    ASSERT_TRUE(master.OpenSerial(1, 9600));
    // Reports success because a port is open, but changes nothing: the reads below find the
    // request on the first terminal and none on the second.
    EXPECT_TRUE(master.OpenSerial(2, 19200));
    // An open serial port blocks TCP until Close, and the last line of this test shows the same
    // the other way round.
    EXPECT_FALSE(master.OpenTcp(1, kLoopback, 502));
    const uint8_t* data = nullptr;
    int32_t length = 0;
    // Nobody answers on these terminals, so the quick timing keeps the failing exchange short.
    master.SetTiming(kQuick);
    EXPECT_EQ(master.Transact(1, 4, 0x0800, 2, data, length, false), S::NoAnswer);
    // Waits up to a second for the request. The second terminal needs no wait, since the exchange
    // is already over.
    EXPECT_EQ(ReadAvailable(first.Master(), 1000), kReadClock);
    EXPECT_TRUE(ReadAvailable(second.Master(), 0).empty());

    master.Close();
    // Succeeds without a listener set up by this test, because the connection is made only when an
    // exchange needs it.
    ASSERT_TRUE(master.OpenTcp(1, kLoopback, 502));
    EXPECT_FALSE(master.OpenSerial(1, 9600));
}

struct WriteCase {
    const char* name;
    std::function<bool(ModbusMaster&)> operation;
    Bytes frame;  // without the CRC
};

// The frames show the layout of function 16: unit, function, start, count, number of data bytes,
// data. Longs go low register first. Unlock and Lock write the same five registers and differ in
// the first, 1 or 0; a code is cut to or padded to 8 characters. The unit address uses function 6
// and carries all 16 bits, 0x0105 as 01 05. Block 311C goes out in the order of the array.
const WriteCase kWriteCases[] = {
    {"date and time",
     [](ModbusMaster& m) { return m.WriteDateTime(1, 0x00010002, false); },
     {0x01, 0x10, 0x08, 0x00, 0x00, 0x02, 0x04, 0x00, 0x02, 0x00, 0x01}},
    {"long 3118",
     [](ModbusMaster& m) { return m.WriteLong3118(1, 0xA1B2C3D4, false); },
     {0x01, 0x10, 0x31, 0x18, 0x00, 0x02, 0x04, 0xC3, 0xD4, 0xA1, 0xB2}},
    {"unlock with a long code",
     [](ModbusMaster& m) { return m.Unlock(1, "0123456789", false); },
     {0x01, 0x10, 0x09, 0x0E, 0x00, 0x05, 0x0A, 0x00, 0x01, '0', '1', '2', '3', '4', '5', '6',
      '7'}},
    {"unlock with a short code",
     [](ModbusMaster& m) { return m.Unlock(1, "abc", false); },
     {0x01, 0x10, 0x09, 0x0E, 0x00, 0x05, 0x0A, 0x00, 0x01, 'a', 'b', 'c', 0, 0, 0, 0, 0}},
    {"lock",
     [](ModbusMaster& m) { return m.Lock(1, "abc", false); },
     {0x01, 0x10, 0x09, 0x0E, 0x00, 0x05, 0x0A, 0x00, 0x00, 'a', 'b', 'c', 0, 0, 0, 0, 0}},
    {"unit address",
     [](ModbusMaster& m) { return m.WriteUnitAddress(1, 0x0105, false); },
     {0x01, 0x06, 0x20, 0x07, 0x01, 0x05}},
    {"block 311C",
     [](ModbusMaster& m) {
         const std::array<uint8_t, 8> block = {1, 2, 3, 4, 5, 6, 7, 8};
         return m.WriteBlock311C(1, block, false);
     },
     {0x01, 0x10, 0x31, 0x1C, 0x00, 0x04, 0x08, 1, 2, 3, 4, 5, 6, 7, 8}},
};

TEST(ModbusMaster, FixedWritesLayTheirRegistersOut) {
    for (const auto& c : kWriteCases) {
        // Echoing the request makes the write succeed at the first attempt, so exactly one request
        // is expected.
        SerialMaster link([](const Bytes& r, int) { return Say(WriteEcho(r)); });
        EXPECT_TRUE(c.operation(link.master)) << c.name;
        const auto requests = link.peer->Requests();
        ASSERT_EQ(requests.size(), 1U) << c.name;
        EXPECT_EQ(requests[0], WithCrc(c.frame)) << c.name;
    }
}

TEST(ModbusMaster, FixedReadsTakeTheirRegisters) {
    // 16 bytes are the 8 registers at 0x3116; the zeros behind "V1.5" end the text.
    Bytes text(16, 0);
    text[0] = 'V', text[1] = '1', text[2] = '.', text[3] = '5';
    Bytes block(64);
    // Each byte holds its own position, so an answer that is shifted or cut shows in the values
    // read.
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i);
    }
    SerialMaster link([&](const Bytes& r, int) {
        // The low byte of the count is enough, as the reads here ask for at most 32 registers.
        // That is also the most the 64 bytes of block can serve.
        const size_t count = r[5];
        if (r[2] == 0x31 && r[3] == 0x16) {
            return Say(ReadAnswer(text));
        }
        return Say(ReadAnswer(Bytes(block.begin(), block.begin() + static_cast<long>(2 * count))));
    });
    std::string version;
    ASSERT_TRUE(link.master.ReadText3116(1, version, false));
    EXPECT_EQ(version, "V1.5");
    std::array<uint8_t, 64> read1400{};
    ASSERT_TRUE(link.master.ReadBlock1400(1, read1400, false));
    EXPECT_TRUE(std::equal(read1400.begin(), read1400.end(), block.begin()));
    std::array<uint8_t, 36> read4000{};
    ASSERT_TRUE(link.master.ReadBlock4000Long(1, read4000, false));
    // The last of 36 bytes holds its index, 35, so the whole block has arrived.
    EXPECT_EQ(read4000[35], 35);
    std::array<uint8_t, 12> read4000Short{};
    ASSERT_TRUE(link.master.ReadBlock4000Short(1, read4000Short, false));
    uint32_t value = 0;
    ASSERT_TRUE(link.master.ReadLong3118(1, value, false));
    EXPECT_EQ(value, 0x02030001U);  // bytes 0, 1, 2, 3 are C, D, A, B
    const auto requests = link.peer->Requests();
    ASSERT_EQ(requests.size(), 5U);
    // The counts are half the sizes in bytes: 16, 64, 36, 12 and 4 bytes ask for 8, 0x20, 0x12, 6
    // and 2 registers.
    EXPECT_EQ(requests[0], WithCrc({0x01, 0x04, 0x31, 0x16, 0x00, 0x08}));
    EXPECT_EQ(requests[1], WithCrc({0x01, 0x04, 0x14, 0x00, 0x00, 0x20}));
    EXPECT_EQ(requests[2], WithCrc({0x01, 0x04, 0x40, 0x00, 0x00, 0x12}));
    EXPECT_EQ(requests[3], WithCrc({0x01, 0x04, 0x40, 0x00, 0x00, 0x06}));
    EXPECT_EQ(requests[4], WithCrc({0x01, 0x04, 0x31, 0x18, 0x00, 0x02}));
}

TEST(ModbusMaster, ReadOfAnotherLengthFails) {
    // A well-formed answer with one register where the date needs two, so only its length is
    // wrong.
    SerialMaster link([](const Bytes&, int) { return Say(ReadAnswer({1, 2})); });
    uint32_t value = 0;
    EXPECT_FALSE(link.master.ReadDateTime(1, value, false));
}

// How long the device stays busy, how often the master may repeat, and the outcome of one write.
struct BusyCase {
    const char* name;
    int busyAnswers;
    int busyRepeats;
    bool stopAfterFirst;
    bool written;
    size_t requests;
};

// The repeats come on top of the first request: a bound of 3 gives 1 + 3 = 4 requests, and two
// busy answers followed by an echo give 3. A stop ends the write after the first request, however
// many repeats remain.
const BusyCase kBusyCases[] = {
    {"busy twice", 2, 50, false, true, 3},
    {"busy beyond the bound", 100, 3, false, false, 4},
    {"stopped while busy", 100, 50, true, false, 1},
};

TEST(ModbusMaster, WritesRepeatWhileBusy) {
    for (const auto& c : kBusyCases) {
        // Exception 5 is the busy answer, given to the first busyAnswers requests; the ones after
        // that are echoed.
        SerialMaster link([&](const Bytes& r, int i) {
            return Say(i < c.busyAnswers ? Exception(r, 5) : WriteEcho(r));
        });
        ModbusTiming timing = kQuick;
        timing.busyRepeats = c.busyRepeats;
        link.master.SetTiming(timing);
        // The predicate holds from the start, and yet one request goes out, so it ends the repeats
        // and does not hold back the first request.
        link.master.SetStopPredicate([&] { return c.stopAfterFirst; });
        EXPECT_EQ(link.master.WriteDateTime(1, 0x00010002, false), c.written) << c.name;
        EXPECT_EQ(link.peer->Requests().size(), c.requests) << c.name;
    }
}

// kQuick allows 50 repeats, so the single request shows that Unlock leaves the busy handling of
// the other writes aside.
TEST(ModbusMaster, UnlockIsNotRepeatedWhenBusy) {
    SerialMaster link([](const Bytes& r, int) { return Say(Exception(r, 5)); });
    EXPECT_FALSE(link.master.Unlock(1, "1234", false));
    EXPECT_EQ(link.peer->Requests().size(), 1U);
}

TEST(ModbusMaster, Block1400FollowsTheUnitAddressItGives) {
    for (const uint8_t newUnit : {uint8_t{2}, uint8_t{1}}) {
        // Only unit 2 answers, as if the device had taken its new address before confirming the
        // write. With 2 in the block the first request stays unanswered and a second one, sent to
        // unit 2, brings success. With 1 the address does not change, so there is nobody else to
        // ask and the write fails after one request.
        SerialMaster link(
            [](const Bytes& r, int) { return r[0] == 2 ? Say(WriteEcho(r)) : PeerReply{}; });
        std::array<uint8_t, 64> block{};
        // Byte 44 of the block is where WriteBlock1400 finds the new unit address.
        block[44] = newUnit;
        EXPECT_EQ(link.master.WriteBlock1400(1, block, false), newUnit == 2);
        const auto requests = link.peer->Requests();
        ASSERT_EQ(requests.size(), newUnit == 2 ? 2U : 1U);
        EXPECT_EQ(requests.back()[0], newUnit);
    }
}

TEST(ModbusMaster, StaleTransactionIsIgnoredAndTheSameIdSentAgain) {
    LoopbackListener listener;
    auto peer = ScriptedPeer::OnListener(listener.Fd(), [](const Bytes& r, int i) {
        // Copies transaction and unit from the request. The length 7 covers unit, function, byte
        // count and the four data bytes.
        Bytes answer = {r[0], r[1], 0x00, 0x00, 0x00, 0x07, r[6], 0x04, 0x04, 1, 2, 3, 4};
        // The first answer carries transaction 0 instead of 1, as a late one to an earlier request
        // would. The id here is 1, so lowering the low byte alone is enough.
        answer[1] = static_cast<uint8_t>(answer[1] - (i == 0 ? 1 : 0));
        return Say(answer);
    });
    ModbusMaster master;
    master.SetTiming(kQuick);
    ASSERT_TRUE(master.OpenTcp(1, kLoopback, listener.Port()));
    const uint8_t* data = nullptr;
    int32_t length = 0;
    ASSERT_EQ(master.Transact(1, 4, 0x0800, 2, data, length, true), S::Success);
    EXPECT_EQ(Bytes(data, data + length), Bytes({1, 2, 3, 4}));
    ASSERT_EQ(master.Transact(1, 4, 0x0800, 2, data, length, true), S::Success);
    const Bytes first = {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x04, 0x08, 0x00, 0x00, 0x02};
    Bytes next = first;
    // The retry keeps id 1; only the next call moves on to id 2.
    next[1] = 0x02;
    EXPECT_EQ(peer->Requests(), std::vector<Bytes>({first, first, next}));
}

TEST(ModbusMaster, TcpAttemptsReconnectAfterARefusedConnect) {
    // The port is known, but nothing listens on it yet, so connecting to it is refused.
    LoopbackListener notListening(false);
    ModbusMaster master;
    master.SetTiming(kQuick);
    // Opening succeeds all the same, and the refusal shows up later as NoAnswer of the exchange.
    ASSERT_TRUE(master.OpenTcp(1, kLoopback, notListening.Port()));
    const uint8_t* data = nullptr;
    int32_t length = 0;
    EXPECT_EQ(master.Transact(1, 4, 0x0800, 2, data, length, true), S::NoAnswer);
    // The same master is used again without another OpenTcp, so its next attempt has to connect by
    // itself.
    notListening.Listen();
    auto peer = ScriptedPeer::OnListener(notListening.Fd(), [](const Bytes& r, int) {
        // An exception in TCP form: length 3 for unit, function 4 with its top bit set, and code
        // 2. This status can only come from the device, so it proves that the connection was made.
        return Say({r[0], r[1], 0, 0, 0, 3, r[6], 0x84, 0x02});
    });
    EXPECT_EQ(master.Transact(1, 4, 0x0800, 2, data, length, true), S::IllegalDataAddress);
}

TEST(ModbusMaster, DefaultTimingIsTheProtocolPacing) {
    const ModbusTiming defaults;
    EXPECT_EQ(defaults.readPauseMs, 100);
    EXPECT_EQ(defaults.attemptPauseMs, 500);
    EXPECT_EQ(defaults.busyPauseMs, 100);
    EXPECT_EQ(defaults.busyRepeats, 50);
    EXPECT_EQ(defaults.tcpLimits.connectMs, 5000);
    EXPECT_EQ(defaults.tcpLimits.ioMs, 5000);

    // A silent device at 115200 bit/s costs 6 passes of (100 ms + 9 ms read) + 500 ms.
    PtyPair pty;
    ModbusMaster master;
    master.SetPortResolver([&](int) { return pty.SlavePath(); });
    ASSERT_TRUE(master.OpenSerial(1, 115200));
    const uint8_t* data = nullptr;
    int32_t length = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(master.Transact(1, 4, 0x0800, 2, data, length, false), S::NoAnswer);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The lower bound counts the pauses alone, 1100 ms. With the reads about 6 * 109 + 500 = 1154
    // ms are expected, and the upper bound leaves room for a busy machine.
    EXPECT_GE(elapsed, std::chrono::milliseconds(6 * 100 + 500));
    EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
}

}  // namespace
