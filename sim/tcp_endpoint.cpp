/*
 * Opens a loopback listening socket and hands it to the server loop, which owns it from then on.
 * Listen does the whole socket setup, and any failure there closes the descriptor through UniqueFd
 * and makes Start return false.
 */
#include "sim/tcp_endpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

#include "sim/tcp_framing.h"

namespace sim {

namespace {
constexpr int kBacklog = 8;
}

TcpEndpoint::TcpEndpoint(ModbusServer& server, uint16_t port, AnswerPacing pacing)
    : port_(port),
      loop_(server, std::make_unique<TcpFraming>(), std::chrono::milliseconds{0},
            AnswerPacing{pacing.turnaround, {}}) {}

bool TcpEndpoint::Start() {
    // Checked before Listen, so a second Start leaves the running endpoint's port number alone.
    if (loop_.Running()) {
        return false;
    }
    UniqueFd listener = Listen();
    return listener.Valid() && loop_.Start(std::move(listener), UniqueFd{});
}

UniqueFd TcpEndpoint::Listen() {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
    if (!fd.Valid()) {
        return {};
    }
    // Lets a restart bind the same port while old connections linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    // getsockname overwrites address with the bound one, which turns a requested port 0 into the
    // port the system chose.
    if (::bind(fd.Get(), raw, length) != 0 || ::listen(fd.Get(), kBacklog) != 0 ||
        ::getsockname(fd.Get(), raw, &length) != 0 || !MakeNonBlocking(fd.Get())) {
        return {};
    }
    boundPort_ = ntohs(address.sin_port);
    return fd;
}

}  // namespace sim
