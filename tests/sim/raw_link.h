#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/unique_fd.h"

// A byte-level client of the simulator, for what Modbus peers cannot send (text lines,
// garbage, hand-made frames).
class RawLink {
public:
    static RawLink Tcp(uint16_t port);
    static RawLink Serial(const std::string& path);

    bool Open() const { return fd_.Valid(); }
    bool Send(std::span<const uint8_t> bytes);
    bool Send(const std::string& text);
    // Collects count bytes, or what arrived before the limit or the peer's close.
    std::vector<uint8_t> Receive(size_t count,
                                 std::chrono::milliseconds limit = std::chrono::seconds{5});

    bool PeerClosed() const { return peerClosed_; }

private:
    sim::UniqueFd fd_;
    bool peerClosed_ = false;
};

// A Modbus RTU frame: bytes followed by their CRC, low byte first.
std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes);
// A text line as it travels: the line followed by CR LF.
std::vector<uint8_t> LineBytes(const std::string& line);
