#pragma once

#include <sys/types.h>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "transport/i_connector.h"
#include "transport/tcp_time_limits.h"

// One TCP connection per distinct IPv4 address and port, and a table routing each unit to
// one of them. Connections are made on demand and dropped at the first send or receive
// error and when the peer closes them (gateways close idle connections); the next operation
// on that endpoint connects again.
class ModbusTcpConnector : public IConnector {
public:
    // stop, when given, is asked while an answer is awaited: once it holds, the read gives
    // up without waiting out the time limit.
    explicit ModbusTcpConnector(TcpTimeLimits limits = {}, std::function<bool()> stop = {});
    ~ModbusTcpConnector() override;
    ModbusTcpConnector(const ModbusTcpConnector&) = delete;
    ModbusTcpConnector& operator=(const ModbusTcpConnector&) = delete;

    // Routes unit to address:port (host byte order). A unit already routed keeps its
    // first endpoint. No connection is made here.
    bool AddEndpoint(uint8_t unit, uint32_t address, uint16_t port);
    // Routes unit to the endpoint that serves known (or the default route): a device that has
    // taken a new unit address is still reached where it was. False when known has no route.
    bool RouteLike(uint8_t unit, uint8_t known);

    void Close() override;
    bool Write(uint8_t unit, const uint8_t* data, int32_t length) override;
    bool Read(uint8_t unit, uint8_t* buffer, int32_t capacity, int32_t& received) override;
    bool ReadWaiting(uint8_t unit, uint8_t* buffer, int32_t capacity, int32_t& received,
                     int waitMs) override;
    LinkLoss TakeLoss() override;

private:
    struct Endpoint {
        uint32_t address = 0;
        uint16_t port = 0;
        int socket = -1;  // connected socket, or -1
    };

    // The endpoint of unit, else that of unit 0 (the default route); null when there is none.
    Endpoint* Route(uint8_t unit) const;
    // The routed endpoint, connected; null when there is none or the connect fails.
    Endpoint* ConnectedEndpoint(uint8_t unit);
    bool Connect(Endpoint& endpoint) const;
    // Closes the connection; a loss other than None is remembered for TakeLoss.
    void Drop(Endpoint& endpoint, LinkLoss loss);
    // A connection the peer closed while it was idle is dropped before a request goes out.
    void DropIfClosed(Endpoint& endpoint);
    // One receive: the byte count, or -1 after dropping a failed or closed connection.
    ssize_t Receive(Endpoint& endpoint, uint8_t* buffer, int32_t capacity);
    // Whether bytes arrive within the receive limit, unless stopped first.
    bool AwaitAnswer(int socket) const;

    TcpTimeLimits limits_;
    std::function<bool()> stop_;
    std::vector<std::unique_ptr<Endpoint>> endpoints_;
    std::map<uint8_t, Endpoint*> units_;
    LinkLoss loss_ = LinkLoss::None;
};
