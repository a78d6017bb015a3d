/*
 * Carries request and answer bytes over TCP sockets, choosing the socket by unit number. Units map
 * to shared endpoints, and a socket is made only when a write or read first needs it. Every
 * transfer finds its endpoint through ConnectedEndpoint, and every failure goes through Drop,
 * which closes the socket and notes the kind of loss until TakeLoss collects it. Units routed to
 * the same endpoint share its connection, so a drop caused by one unit affects them all. Nothing
 * here locks.
 */
#include "transport/modbus_tcp_connector.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace {

void SetTimeLimit(int socket, int option, int ms) {
    timeval tv{};
    // Splits milliseconds into whole seconds and microseconds: 1500 gives 1 s and 500000 us. A
    // limit of 0 would make the socket wait without end.
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    (void)setsockopt(socket, SOL_SOCKET, option, &tv, sizeof tv);
}

bool SetBlocking(int socket, bool blocking) {
    const int flags = fcntl(socket, F_GETFL);
    if (flags < 0) {
        return false;
    }
    // Changes only O_NONBLOCK and keeps the other status flags as they were.
    const int wanted = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    return fcntl(socket, F_SETFL, wanted) == 0;
}

// Connects a non-blocking socket within timeoutMs.
bool ConnectWithin(int socket, const sockaddr_in& to, int timeoutMs) {
    if (connect(socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    pollfd p{socket, POLLOUT, 0};
    int rc = 0;
    do {
        rc = poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    // A socket turns writable when its connect fails as well as when it succeeds, so SO_ERROR has
    // to tell the two apart. A timeout leaves rc at 0 and counts as failure.
    int error = 0;
    socklen_t size = sizeof error;
    return rc == 1 && getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

}  // namespace

ModbusTcpConnector::ModbusTcpConnector(TcpTimeLimits limits, std::function<bool()> stop)
    : limits_(limits), stop_(std::move(stop)) {}

ModbusTcpConnector::~ModbusTcpConnector() {
    Close();
}

bool ModbusTcpConnector::AddEndpoint(uint8_t unit, uint32_t address, uint16_t port) {
    if (units_.contains(unit)) {
        return true;
    }
    // Units behind the same address and port share one Endpoint, and so one connection.
    Endpoint* shared = nullptr;
    for (const auto& endpoint : endpoints_) {
        if (endpoint->address == address && endpoint->port == port) {
            shared = endpoint.get();
            break;
        }
    }
    if (shared == nullptr) {
        // Each Endpoint is allocated on its own, so the raw pointers in units_ stay valid when the
        // vector grows.
        endpoints_.push_back(std::make_unique<Endpoint>(Endpoint{address, port, -1}));
        shared = endpoints_.back().get();
    }
    units_[unit] = shared;
    return true;
}

bool ModbusTcpConnector::RouteLike(uint8_t unit, uint8_t known) {
    Endpoint* routed = Route(known);
    if (routed == nullptr) {
        return false;
    }
    // Unlike AddEndpoint, this replaces a route the unit already has.
    units_[unit] = routed;
    return true;
}

void ModbusTcpConnector::Close() {
    // The routes point into endpoints_, so they go first. Closing with None and then resetting
    // loss_ means a deliberate close is not reported as a loss.
    units_.clear();
    for (const auto& endpoint : endpoints_) {
        Drop(*endpoint, LinkLoss::None);
    }
    endpoints_.clear();
    loss_ = LinkLoss::None;
}

ModbusTcpConnector::Endpoint* ModbusTcpConnector::Route(uint8_t unit) const {
    auto found = units_.find(unit);
    if (found == units_.end()) {
        found = units_.find(0);
    }
    return found == units_.end() ? nullptr : found->second;
}

ModbusTcpConnector::Endpoint* ModbusTcpConnector::ConnectedEndpoint(uint8_t unit) {
    Endpoint* routed = Route(unit);
    return routed != nullptr && Connect(*routed) ? routed : nullptr;
}

void ModbusTcpConnector::DropIfClosed(Endpoint& endpoint) {
    if (endpoint.socket < 0) {
        return;
    }
    // The zero timeout makes this a glance that neither waits nor consumes input. POLLRDHUP has to
    // be requested, while POLLHUP and POLLERR are reported regardless.
    pollfd p{endpoint.socket, POLLRDHUP, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
        Drop(endpoint, (p.revents & POLLERR) != 0 ? LinkLoss::Failed : LinkLoss::PeerClosed);
    }
}

// A socket whose connect failed is closed and a new one is made next time.
bool ModbusTcpConnector::Connect(Endpoint& endpoint) const {
    if (endpoint.socket >= 0) {
        return true;
    }
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        return false;
    }
    SetTimeLimit(s, SO_RCVTIMEO, limits_.ioMs);
    SetTimeLimit(s, SO_SNDTIMEO, limits_.ioMs);
    const int on = 1;
    (void)setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(endpoint.address);
    to.sin_port = htons(endpoint.port);
    // The socket is non-blocking only while connecting, so that connectMs bounds the attempt. It
    // must be blocking again afterwards for the send and receive limits set above to take effect.
    if (!SetBlocking(s, false) || !ConnectWithin(s, to, limits_.connectMs) ||
        !SetBlocking(s, true)) {
        close(s);
        return false;
    }
    endpoint.socket = s;
    return true;
}

void ModbusTcpConnector::Drop(Endpoint& endpoint, LinkLoss loss) {
    // Without an open socket nothing is recorded, so dropping twice keeps the first reason.
    if (endpoint.socket >= 0) {
        shutdown(endpoint.socket, SHUT_RDWR);
        close(endpoint.socket);
        if (loss != LinkLoss::None) {
            loss_ = loss;
        }
    }
    endpoint.socket = -1;
}

LinkLoss ModbusTcpConnector::TakeLoss() {
    return std::exchange(loss_, LinkLoss::None);
}

bool ModbusTcpConnector::Write(uint8_t unit, const uint8_t* data, int32_t length) {
    // Runs before ConnectedEndpoint so that a connection found closed is replaced within this same
    // write, and the request is not lost on it.
    if (Endpoint* routed = Route(unit)) {
        DropIfClosed(*routed);
    }
    Endpoint* endpoint = ConnectedEndpoint(unit);
    if (endpoint == nullptr || length < 0) {
        return false;
    }
    int32_t sent = 0;
    // A send may take only part of the data: with length 12 and 5 bytes taken, the next round
    // sends 7 from data + 5.
    while (sent < length) {
        // MSG_NOSIGNAL: a peer that went away is a failed send, not a SIGPIPE.
        const ssize_t n =
            send(endpoint->socket, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Part of the request may already be out. Dropping the connection keeps that fragment from
        // running into the next request.
        if (n <= 0) {
            Drop(*endpoint, LinkLoss::Failed);
            return false;
        }
        sent += static_cast<int32_t>(n);
    }
    return true;
}

bool ModbusTcpConnector::Read(uint8_t unit, uint8_t* buffer, int32_t capacity, int32_t& received) {
    received = 0;
    Endpoint* endpoint = ConnectedEndpoint(unit);
    if (endpoint == nullptr || capacity < 0) {
        return false;
    }
    if (!AwaitAnswer(endpoint->socket)) {
        Drop(*endpoint, LinkLoss::TimedOut);  // a late answer must not meet the next request
        return false;
    }
    const ssize_t n = Receive(*endpoint, buffer, capacity);
    received = static_cast<int32_t>(std::max<ssize_t>(n, 0));
    return n >= 0;
}

// A receive of nothing is the peer's close: the connection is lost like a reset one, so that
// the next attempt connects again instead of spending itself on a dead socket.
ssize_t ModbusTcpConnector::Receive(Endpoint& endpoint, uint8_t* buffer, int32_t capacity) {
    ssize_t n = 0;
    do {
        n = recv(endpoint.socket, buffer, static_cast<size_t>(capacity), 0);
    } while (n < 0 && errno == EINTR);
    // With a capacity of 0 a result of 0 says nothing about the peer, so it is not taken as a
    // close.
    if (n == 0 && capacity > 0) {
        Drop(endpoint, LinkLoss::PeerClosed);
        return -1;
    }
    if (n < 0) {
        // Also when the receive time limit expired.
        Drop(endpoint,
             errno == EAGAIN || errno == EWOULDBLOCK ? LinkLoss::TimedOut : LinkLoss::Failed);
        return -1;
    }
    return n;
}

// A late answer is kept: the caller tells it by its transaction id. Only a failed or closed
// connection is dropped.
bool ModbusTcpConnector::ReadWaiting(uint8_t unit, uint8_t* buffer, int32_t capacity,
                                     int32_t& received, int waitMs) {
    received = 0;
    Endpoint* endpoint = ConnectedEndpoint(unit);
    if (endpoint == nullptr || capacity < 0) {
        return false;
    }
    pollfd p{endpoint->socket, POLLIN, 0};
    int rc = 0;
    do {
        // A negative wait would make poll block indefinitely, so it is raised to 0, which only
        // checks.
        rc = poll(&p, 1, std::max(waitMs, 0));
    } while (rc < 0 && errno == EINTR);
    // Silence is a success with received at 0; the connection stays open, so the caller can ask
    // again.
    if (rc == 0) {
        return true;
    }
    if (rc < 0) {
        Drop(*endpoint, LinkLoss::Failed);
        return false;
    }
    const ssize_t n = Receive(*endpoint, buffer, capacity);
    received = static_cast<int32_t>(std::max<ssize_t>(n, 0));
    return n >= 0;
}

// Waits in short steps so that a stop is seen within one step.
bool ModbusTcpConnector::AwaitAnswer(int socket) const {
    constexpr int kStepMs = 20;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limits_.ioMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // The stop is asked before each step, the first included. Read treats a stop like an
        // expired limit and drops the connection.
        if (left <= 0 || (stop_ && stop_())) {
            return false;
        }
        pollfd p{socket, POLLIN, 0};
        // With 5000 ms left this waits 20 ms, with 7 ms left only 7, so the last step does not
        // overrun the deadline.
        const int rc = poll(&p, 1, static_cast<int>(std::min<long long>(left, kStepMs)));
        if (rc > 0) {
            return true;  // readable, closed or failed: recv tells which
        }
        if (rc < 0 && errno != EINTR) {
            return false;
        }
    }
}
