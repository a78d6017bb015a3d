/*
 * Moves plain bytes over a loopback TCP socket or a raw serial line, with no framing or checking
 * of its own, and builds frames and text lines to send. Both factories hand their descriptor to
 * the link only after every step has succeeded, so a failed one returns a link that is not open.
 * Send and Receive share that descriptor.
 */
#include "tests/sim/raw_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>

#include <cerrno>

#include "modbus/crc16.h"

RawLink RawLink::Tcp(uint16_t port) {
    RawLink link;
    sim::UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd.Valid() &&
        ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        link.fd_ = std::move(fd);
    }
    return link;
}

RawLink RawLink::Serial(const std::string& path) {
    RawLink link;
    sim::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY));
    termios raw{};
    if (fd.Valid() && ::tcgetattr(fd.Get(), &raw) == 0) {
        ::cfmakeraw(&raw);
        // Raw mode switches off echo, line buffering and CR/LF translation, which would alter
        // binary frames.
        if (::tcsetattr(fd.Get(), TCSANOW, &raw) == 0) {
            link.fd_ = std::move(fd);
        }
    }
    return link;
}

bool RawLink::Send(std::span<const uint8_t> bytes) {
    // Makes a single attempt: a partial write counts as failure and the rest is not sent.
    return ::write(fd_.Get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool RawLink::Send(const std::string& text) {
    return Send(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> RawLink::Receive(size_t count, std::chrono::milliseconds limit) {
    std::vector<uint8_t> bytes;
    // The deadline covers the whole call: with a limit of 100 ms and a first chunk after 60, the
    // next poll waits 40 at most.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd p{fd_.Get(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        uint8_t chunk[256];
        // Asks for no more than is still missing, so later bytes stay queued for the next call.
        const ssize_t n = ::read(fd_.Get(), chunk, std::min(sizeof chunk, count - bytes.size()));
        if (n <= 0) {
            peerClosed_ = n == 0 || errno == ECONNRESET;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes) {
    const uint16_t crc = Crc16(bytes.data(), bytes.size());
    bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    return bytes;
}

std::vector<uint8_t> LineBytes(const std::string& line) {
    std::vector<uint8_t> bytes(line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
    return bytes;
}
