/*
 * Drives the serial connector over a pseudo-terminal pair: the connector opens the slave end
 * through the path its resolver returns, while the test plays the device on the master end. Plain
 * tests build their own connectors to look at path names, failed opens, port settings and the
 * closed state. The fixture tests start from a port already open at 115200 and follow bytes out,
 * back in, through a purge and past a vanished device. Timing checks use wide upper bounds, so
 * that a loaded machine does not fail them.
 */
#include "transport/modbus_com_connector.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/transport/link_peers.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cast drops the fraction, so 55.9 ms counts as 55; lower bounds in the tests leave room for
// that.
long ElapsedMs(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

class ComConnectorTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the bodies may take the port as
    // open.
    void SetUp() override { ASSERT_TRUE(connector.Open(1, 115200)); }

    // Declared before the connector, so the pair is made first and destroyed last: the resolver
    // reads it through this and the connector's descriptor refers to its slave end.
    PtyPair pty;
    ModbusComConnector connector{[this](int) { return pty.SlavePath(); }};
};

TEST(ComConnectorPath, PortNumberNamesTtySUnlessResolved) {
    struct Case {
        ModbusComConnector::PortResolver resolver;
        int32_t port;
        std::string path;
    };
    // Ports count from 1 and ttyS names from 0, so 12 gives ttyS11. An unset resolver and one that
    // returns an empty text both fall back to that name; any other answer is taken as the whole
    // path.
    const Case cases[] = {
        {{}, 1, "/dev/ttyS0"},
        {{}, 12, "/dev/ttyS11"},
        {[](int) { return std::string(); }, 3, "/dev/ttyS2"},
        {[](int port) { return "/dev/pts/" + std::to_string(port * 10); }, 4, "/dev/pts/40"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModbusComConnector(c.resolver).DevicePath(c.port), c.path);
    }
}

TEST(ComConnectorOpen, FailsOnMissingDeviceAndUnsupportedRate) {
    PtyPair pty;
    ModbusComConnector missing([](int) { return std::string("/dev/no-such-tty"); });
    EXPECT_FALSE(missing.Open(1, 9600));
    ModbusComConnector odd([&](int) { return pty.SlavePath(); });
    // The path is good here, so only the rate can be the reason for the failure.
    EXPECT_FALSE(odd.Open(1, 12345));
    EXPECT_TRUE(odd.Open(1, 9600));  // the failed attempt left nothing behind
}

// The port's own settings, as the terminal reports them back: the rate asked for both ways,
// 8 data bits, no parity, one stop bit, no flow control and raw bytes, whatever the port
// was set to before (here 1200 bit/s, 7 bits, even parity, two stop bits, a cooked line).
TEST(ComConnectorOpen, SetsTheRateAnd8N1OnThePort) {
    const struct {
        int32_t baud;
        speed_t speed;
    } cases[] = {{9600, B9600}, {19200, B19200}, {38400, B38400}, {115200, B115200}};
    for (const auto& c : cases) {
        PtyPair pty;
        termios before{};
        ASSERT_EQ(tcgetattr(pty.Slave(), &before), 0);
        // The size bits are one field of several bits: they must be cleared before CS7 is put in,
        // or the old size would mix with it.
        before.c_cflag =
            (before.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB | CSTOPB | CRTSCTS;
        before.c_iflag |= ICRNL | IXON | INPCK;
        before.c_lflag |= ICANON | ECHO;
        before.c_oflag |= OPOST;
        ASSERT_EQ(cfsetspeed(&before, B1200), 0);
        // Settings belong to the terminal, not to a descriptor: what is set through the test's
        // slave descriptor is what the connector finds, and its changes are read back the same way
        // below.
        ASSERT_EQ(tcsetattr(pty.Slave(), TCSANOW, &before), 0);

        ModbusComConnector connector([&](int) { return pty.SlavePath(); });
        ASSERT_TRUE(connector.Open(1, c.baud));
        termios set{};
        ASSERT_EQ(tcgetattr(pty.Slave(), &set), 0);
        // Speeds are compared as the B constants, since a speed_t need not hold the rate in bits
        // per second.
        EXPECT_EQ(cfgetispeed(&set), c.speed) << c.baud;
        EXPECT_EQ(cfgetospeed(&set), c.speed) << c.baud;
        EXPECT_EQ(set.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)) << c.baud;
        EXPECT_EQ(set.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0U) << c.baud;
        // The receiver must be on and the modem control lines ignored, or a device without a
        // carrier signal could not be heard.
        EXPECT_EQ(set.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
        EXPECT_EQ(set.c_iflag & (ICRNL | IXON | IXOFF | INPCK | ISTRIP), 0U) << c.baud;
        EXPECT_EQ(set.c_lflag & (ICANON | ECHO | ISIG), 0U) << c.baud;
        EXPECT_EQ(set.c_oflag & OPOST, 0U) << c.baud;
    }
}

TEST(ComConnectorClosed, WriteAndReadFailPurgeAndCloseDoNothing) {
    ModbusComConnector closed;
    const uint8_t byte = 0x55;
    uint8_t buffer[4];
    // Starts at a value Read would not give, so the 0 below shows that a failed Read sets the
    // count too.
    int32_t received = 7;
    EXPECT_FALSE(closed.Write(1, &byte, 1));
    EXPECT_FALSE(closed.Read(1, buffer, sizeof buffer, received));
    EXPECT_EQ(received, 0);
    closed.PurgeInput();
    closed.Close();
    EXPECT_FALSE(closed.Write(1, &byte, 1));
}

TEST_F(ComConnectorTest, SecondOpenFailsAndTheOpenPortKeepsWorking) {
    // The resolver ignores the port number, so both opens name the same device; the refusal must
    // leave the first descriptor and its settings in use.
    EXPECT_FALSE(connector.Open(2, 9600));
    const uint8_t frame[] = {0x01, 0x04};
    ASSERT_TRUE(connector.Write(1, frame, sizeof frame));
    EXPECT_EQ(ReadAvailable(pty.Master(), 1000), Bytes({0x01, 0x04}));
}

TEST_F(ComConnectorTest, AnotherOpenerOfTheSameDeviceFailsUntilClosed) {
    // A separate connector on the same path: the claim on the device has to hold between
    // connectors and end with Close.
    ModbusComConnector other([this](int) { return pty.SlavePath(); });
    EXPECT_FALSE(other.Open(1, 115200));
    connector.Close();
    EXPECT_TRUE(other.Open(1, 115200));
}

TEST_F(ComConnectorTest, BytesPassUnchangedBothWays) {
    // Line ends, flow-control characters and zero must not be translated or swallowed.
    const Bytes raw = {0x0D, 0x0A, 0x11, 0x13, 0x00, 0xFF, 0x7F, 0x03, 0x1A};
    // By default a terminal takes 0x03 and 0x1A as interrupt and suspend and 0x7F as erase, so
    // these would vanish from a line that is not raw.
    ASSERT_TRUE(connector.Write(1, raw.data(), static_cast<int32_t>(raw.size())));
    EXPECT_EQ(ReadAvailable(pty.Master(), 1000), raw);

    ASSERT_EQ(write(pty.Master(), raw.data(), raw.size()), static_cast<ssize_t>(raw.size()));
    // Room for 64 bytes against 9 sent: Read has to stop without a full buffer.
    Bytes got(64);
    int32_t received = 0;
    ASSERT_TRUE(connector.Read(1, got.data(), 64, received));
    got.resize(static_cast<size_t>(received));
    EXPECT_EQ(got, raw);
}

TEST_F(ComConnectorTest, WriteOfNothingSucceeds) {
    EXPECT_TRUE(connector.Write(1, nullptr, 0));
}

TEST_F(ComConnectorTest, ReadOfSilenceTakesAboutAMillisecondPerByte) {
    uint8_t buffer[60];
    int32_t received = -1;
    const auto start = Clock::now();
    // Silence is a success with a count of 0, not a failure. Room for 60 bytes means about 60 ms
    // of waiting, and the bound of 55 allows for rounding.
    ASSERT_TRUE(connector.Read(1, buffer, sizeof buffer, received));
    const long ms = ElapsedMs(start);
    EXPECT_EQ(received, 0);
    EXPECT_GE(ms, 55);
    EXPECT_LT(ms, 1000);
}

TEST_F(ComConnectorTest, ReadReturnsOnceTheLineIsQuiet) {
    std::thread device([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const uint8_t answer[] = {1, 2, 3, 4, 5};
        (void)write(pty.Master(), answer, sizeof answer);
    });
    // Room for 4000 bytes: a total limit of about four seconds, far from what a quiet line
    // takes even on a loaded machine.
    std::vector<uint8_t> buffer(4000);
    int32_t received = 0;
    const auto start = Clock::now();
    const bool ok = connector.Read(1, buffer.data(), static_cast<int32_t>(buffer.size()), received);
    const long ms = ElapsedMs(start);
    // Joined before the first assertion: an early return with the thread still joinable would end
    // the whole program.
    device.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(received, 5);
    EXPECT_LT(ms, 2000);  // the total limit did not run out
}

TEST_F(ComConnectorTest, PurgeInputDiscardsWhatArrived) {
    const uint8_t late[] = {9, 9, 9};
    ASSERT_EQ(write(pty.Master(), late, sizeof late), 3);
    pollfd p{pty.Slave(), POLLIN, 0};
    // Without this wait the purge could run before the bytes arrive, and the read would then find
    // them.
    ASSERT_EQ(poll(&p, 1, 1000), 1);  // the bytes reached the line's input queue
    connector.PurgeInput();
    uint8_t buffer[8];
    int32_t received = -1;
    ASSERT_TRUE(connector.Read(1, buffer, sizeof buffer, received));
    EXPECT_EQ(received, 0);
}

TEST_F(ComConnectorTest, VanishedDeviceFailsRead) {
    // With the master gone the slave end is hung up. Read must report that as a failure each time
    // and not as a quiet line, which would be a success with 0 bytes.
    pty.CloseMaster();
    uint8_t buffer[8];
    int32_t received = -1;
    EXPECT_FALSE(connector.Read(1, buffer, sizeof buffer, received));
    EXPECT_EQ(received, 0);
    EXPECT_FALSE(connector.Read(1, buffer, sizeof buffer, received));
}

}  // namespace
