#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A pseudo-terminal in raw mode: the code under test opens the slave by path, the test
// plays the device on the master.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int Master() const { return master_; }
    int Slave() const { return slave_; }
    // Hands the master over (to a peer that closes it); the pair no longer owns it.
    int ReleaseMaster();
    void CloseMaster();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// A TCP listener on 127.0.0.1 with a port chosen by the system.
class LoopbackListener {
public:
    explicit LoopbackListener(bool listening = true);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Fd() const { return fd_; }
    uint16_t Port() const { return port_; }
    void Listen(int backlog = 8) const;

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

inline constexpr uint32_t kLoopback = 0x7F000001;

// What a scripted peer does with one request: the answer in chunks written with gapMs
// between them (no chunks: silence), then optionally hanging up.
struct PeerReply {
    std::vector<Bytes> chunks;
    int gapMs = 0;
    bool hangUp = false;
};

// index counts the requests from 0.
using PeerScript = std::function<PeerReply(const Bytes& request, int index)>;

// A device played by the test: one read is one request, answered by the script. It runs on
// its own thread and stops when destroyed.
class ScriptedPeer {
public:
    // Serves an owned descriptor (a pty master) until it hangs up or is stopped.
    static std::unique_ptr<ScriptedPeer> OnFd(int fd, PeerScript script);
    // Accepts connections one after another on a listening socket it does not own.
    static std::unique_ptr<ScriptedPeer> OnListener(int listenFd, PeerScript script);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::vector<Bytes> Requests() const;
    int Connections() const { return connections_.load(); }

private:
    ScriptedPeer(int fd, int listenFd, PeerScript script);
    void Run();
    bool WaitReadable(int fd) const;
    void Serve(int fd);
    bool Answer(int fd, const Bytes& request);

    int fd_;
    int listenFd_;
    int stopPipe_[2] = {-1, -1};
    PeerScript script_;
    mutable std::mutex mutex_;
    std::vector<Bytes> requests_;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// Reads what the device side has for the code under test, waiting up to timeoutMs for
// the first byte.
Bytes ReadAvailable(int fd, int timeoutMs);
