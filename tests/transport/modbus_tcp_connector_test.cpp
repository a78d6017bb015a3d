/*
 * Checks how the TCP connector picks a route for a unit and how it opens, shares, loses and renews
 * connections, using real loopback sockets. A test adds endpoints, sends one fixed frame through
 * Write and then asks a scripted peer, which runs on its own thread, what it saw. Because that
 * thread lags behind, the tests poll for the expected requests before they look at the connection
 * count. Connections are made by Write, so a lost or refused one shows up again at the next Send.
 */
#include "transport/modbus_tcp_connector.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/transport/link_peers.h"

namespace {

// Send passes these same 12 bytes for each unit; the unit argument alone selects the route.
const Bytes kFrame = {0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x04, 0x08, 0x00, 0x00, 0x02};

// An empty reply: the peer takes the request in and the connection stays open.
PeerReply Silent(const Bytes&, int) {
    return {};
}

bool Send(ModbusTcpConnector& connector, uint8_t unit) {
    return connector.Write(unit, kFrame.data(), static_cast<int32_t>(kFrame.size()));
}

// Waits for the peer to have seen count requests; the peer runs on its own thread.
std::vector<Bytes> RequestsOnceThere(const ScriptedPeer& peer, size_t count) {
    // Gives up after 500 rounds of 2 ms, about a second, and returns what is there, so a missing
    // request fails the caller's check instead of hanging the test.
    for (int i = 0; i < 500 && peer.Requests().size() < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return peer.Requests();
}

TEST(TcpConnector, UnitWithoutEntryTakesTheRouteOfUnitZero) {
    LoopbackListener listener;
    auto peer = ScriptedPeer::OnListener(listener.Fd(), Silent);
    ModbusTcpConnector routed;
    // Unit 0 is the fallback entry. With it unit 7 gets through; the second connector has an entry
    // for unit 1 only, and there unit 7 has nowhere to go.
    ASSERT_TRUE(routed.AddEndpoint(0, kLoopback, listener.Port()));
    EXPECT_TRUE(Send(routed, 7));
    EXPECT_EQ(RequestsOnceThere(*peer, 1).size(), 1U);

    ModbusTcpConnector unrouted;
    ASSERT_TRUE(unrouted.AddEndpoint(1, kLoopback, listener.Port()));
    EXPECT_FALSE(Send(unrouted, 7));
}

TEST(TcpConnector, UnitsOfOneAddressAndPortShareOneConnection) {
    LoopbackListener listener;
    auto peer = ScriptedPeer::OnListener(listener.Fd(), Silent);
    ModbusTcpConnector connector;
    ASSERT_TRUE(connector.AddEndpoint(1, kLoopback, listener.Port()));
    ASSERT_TRUE(connector.AddEndpoint(2, kLoopback, listener.Port()));
    ASSERT_TRUE(Send(connector, 1));
    ASSERT_TRUE(Send(connector, 2));
    // The peer serves one connection at a time: a second connection's request would wait
    // unseen behind the first, so both frames arriving shows that they shared it.
    Bytes received;
    for (int i = 0; i < 500 && received.size() < 2 * kFrame.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Requests returns the whole list each time, so the bytes are gathered afresh. They are
        // counted rather than the requests, because TCP may deliver both frames in one piece: 24
        // bytes either way.
        received.clear();
        for (const Bytes& request : peer->Requests()) {
            received.insert(received.end(), request.begin(), request.end());
        }
    }
    EXPECT_EQ(received.size(), 2 * kFrame.size());
    EXPECT_EQ(peer->Connections(), 1);
}

TEST(TcpConnector, SecondEndpointForAUnitIsIgnored) {
    LoopbackListener first;
    LoopbackListener second;
    auto firstPeer = ScriptedPeer::OnListener(first.Fd(), Silent);
    auto secondPeer = ScriptedPeer::OnListener(second.Fd(), Silent);
    ModbusTcpConnector connector;
    ASSERT_TRUE(connector.AddEndpoint(1, kLoopback, first.Port()));
    // The repeated entry reports success although the first one stays in force; the peers below
    // show which was used.
    EXPECT_TRUE(connector.AddEndpoint(1, kLoopback, second.Port()));
    ASSERT_TRUE(Send(connector, 1));
    EXPECT_EQ(RequestsOnceThere(*firstPeer, 1), std::vector<Bytes>{kFrame});
    EXPECT_EQ(secondPeer->Connections(), 0);
}

TEST(TcpConnector, WriteOfNothingStillConnects) {
    LoopbackListener listener;
    ModbusTcpConnector connector;
    ASSERT_TRUE(connector.AddEndpoint(1, kLoopback, listener.Port()));
    // Nothing is sent, yet the connect takes place. It completes without an accept, since the
    // system queues finished connections on the listening socket.
    EXPECT_TRUE(connector.Write(1, nullptr, 0));
    // A listening socket polls as readable once a connection waits in its queue, so the accept
    // below cannot block.
    pollfd waiting{listener.Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 5000), 1);  // queued by the connect
    const int accepted = accept(listener.Fd(), nullptr, nullptr);
    EXPECT_GE(accepted, 0);
    close(accepted);
}

// A peer that closes the connection, instead of answering or while the link is idle, has
// lost the link: the read fails and the next write connects again at once, so that no
// request is spent on the dead socket.
TEST(TcpConnector, PeerCloseIsALostLinkAndTheNextWriteReconnects) {
    struct Case {
        const char* name;
        bool answerFirst;  // the peer answers, then closes while the link is idle
    };
    for (const Case c : {Case{"closed instead of an answer", false}, Case{"closed idle", true}}) {
        SCOPED_TRACE(c.name);
        LoopbackListener listener;
        auto peer = ScriptedPeer::OnListener(listener.Fd(), [&](const Bytes&, int index) {
            PeerReply reply;
            if (c.answerFirst) {
                reply.chunks = {{0x00, 0x01}};
            }
            // Only the reply with index 0 hangs up; the connection made after it stays up for the
            // second request.
            reply.hangUp = index == 0;
            return reply;
        });
        ModbusTcpConnector connector;
        ASSERT_TRUE(connector.AddEndpoint(1, kLoopback, listener.Port()));
        ASSERT_TRUE(Send(connector, 1));
        uint8_t buffer[16];
        int32_t received = -1;
        // Closed instead of an answer, the read fails with 0 bytes. With an answer first, it
        // succeeds with the 2 bytes, and the loss is left for the next Write to find.
        EXPECT_EQ(connector.Read(1, buffer, sizeof buffer, received), c.answerFirst);
        EXPECT_EQ(received, c.answerFirst ? 2 : 0);
        if (c.answerFirst) {
            // Let the close arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // This one Send must both notice the dead socket and go out over a new one: a first write
        // to a socket the peer has closed can succeed locally and lose the request.
        ASSERT_TRUE(Send(connector, 1));
        // Taking the loss clears it, so a second call gives None.
        EXPECT_EQ(connector.TakeLoss(), LinkLoss::PeerClosed);
        EXPECT_EQ(connector.TakeLoss(), LinkLoss::None);
        EXPECT_EQ(RequestsOnceThere(*peer, 2).size(), 2U);
        EXPECT_EQ(peer->Connections(), 2);
    }
}

TEST(TcpConnector, RefusedConnectFailsAndALaterWriteTriesAgain) {
    // The listener has a port but does not listen until told to, so the first connect is refused
    // at once.
    LoopbackListener notYet(false);
    ModbusTcpConnector connector;
    ASSERT_TRUE(connector.AddEndpoint(1, kLoopback, notYet.Port()));
    EXPECT_FALSE(Send(connector, 1));
    notYet.Listen();
    EXPECT_TRUE(Send(connector, 1));
}

TEST(TcpConnector, ReceiveTimeLimitDropsTheConnection) {
    LoopbackListener listener;
    auto peer = ScriptedPeer::OnListener(listener.Fd(), Silent);
    // The first limit bounds the connect, the second the wait for an answer, here 50 ms.
    ModbusTcpConnector connector(TcpTimeLimits{5000, 50});
    ASSERT_TRUE(connector.AddEndpoint(1, kLoopback, listener.Port()));
    ASSERT_TRUE(Send(connector, 1));
    uint8_t buffer[16];
    int32_t received = -1;
    EXPECT_FALSE(connector.Read(1, buffer, sizeof buffer, received));
    EXPECT_EQ(received, 0);
    // A timeout drops the connection, so that a late answer cannot be taken for the reply to the
    // next request.
    EXPECT_EQ(connector.TakeLoss(), LinkLoss::TimedOut);
    ASSERT_TRUE(Send(connector, 1));
    // The result is not needed: the call only waits until the second request has arrived, after
    // which the connection count is settled.
    RequestsOnceThere(*peer, 2);
    EXPECT_EQ(peer->Connections(), 2);
}

TEST(TcpConnector, ConnectThatGetsNoAnswerIsBounded) {
    // A listener whose accept queue is full drops further connection requests unanswered.
    LoopbackListener full(false);
    full.Listen(0);
    ModbusTcpConnector filler;  // takes the one place of a backlog of 0
    ASSERT_TRUE(filler.AddEndpoint(1, kLoopback, full.Port()));
    ASSERT_TRUE(filler.Write(1, nullptr, 0));
    // A connect limit of 200 ms against a receive limit of 5 s: an end before 3 s shows that the
    // connect limit applied. The lower bound of 150 ms leaves some slack for the clock.
    ModbusTcpConnector connector(TcpTimeLimits{200, 5000});
    ASSERT_TRUE(connector.AddEndpoint(1, kLoopback, full.Port()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Send(connector, 1));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(150));  // it waited, it was not refused
    EXPECT_LT(elapsed, std::chrono::seconds(3));
}

TEST(TcpConnector, CloseForgetsUnitsAndTheConnectorCanBeFilledAgain) {
    LoopbackListener listener;
    auto peer = ScriptedPeer::OnListener(listener.Fd(), Silent);
    ModbusTcpConnector connector;
    ASSERT_TRUE(connector.AddEndpoint(1, kLoopback, listener.Port()));
    ASSERT_TRUE(Send(connector, 1));
    connector.Close();
    // Close drops the endpoints together with the connection, so the write has no route and does
    // not reconnect. Once the unit is added again, a second connection is made.
    EXPECT_FALSE(Send(connector, 1));
    ASSERT_TRUE(connector.AddEndpoint(1, kLoopback, listener.Port()));
    EXPECT_TRUE(Send(connector, 1));
    RequestsOnceThere(*peer, 2);
    EXPECT_EQ(peer->Connections(), 2);
}

}  // namespace
