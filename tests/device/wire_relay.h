#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PtyPair;
class LoopbackListener;

// A transparent link between the tool and the simulated instrument: it passes every byte
// on unchanged in both directions and keeps what the tool sent, so a test sees the frames
// as they travel, whatever either end believes it sent or received.
class WireRelay {
public:
    // Loopback TCP: the tool connects to Port(); the relay then connects to instrumentPort.
    static std::unique_ptr<WireRelay> Tcp(uint16_t instrumentPort);
    // Serial line: the tool opens SlavePath(); the relay opens the instrument's terminal.
    static std::unique_ptr<WireRelay> Serial(const std::string& instrumentPath);
    ~WireRelay();
    WireRelay(const WireRelay&) = delete;
    WireRelay& operator=(const WireRelay&) = delete;

    uint16_t Port() const;
    const std::string& SlavePath() const;
    // Everything the tool has sent so far, in order.
    std::vector<uint8_t> Sent() const;
    // Waits until the tool has sent at least count bytes; false after limit.
    bool WaitForSent(size_t count, std::chrono::milliseconds limit) const;

private:
    WireRelay();
    void Run(int instrumentFd, uint16_t instrumentPort);
    bool WaitReadable(int fd) const;
    int AcceptTool() const;
    void Pump(int toolFd, int instrumentFd);

    std::unique_ptr<LoopbackListener> listener_;
    std::unique_ptr<PtyPair> pty_;
    int stopPipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::vector<uint8_t> sent_;
    std::thread thread_;
};
