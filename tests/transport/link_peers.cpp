/*
 * Plays the device side for transport tests: raw pseudo-terminals, loopback listeners and a peer
 * that answers from a script on its own thread. In the peer, Run picks or accepts a descriptor,
 * Serve reads requests from it, and Answer logs each one and writes the scripted chunks. The
 * destructor stops the thread through a pipe that WaitReadable polls beside the descriptor.
 */
#include "tests/transport/link_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>

PtyPair::PtyPair() {
    termios raw{};
    // Raw mode turns off echo, line buffering and line-end translation, so binary frames pass
    // unchanged.
    cfmakeraw(&raw);
    char name[256] = {};
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    slavePath_ = name;
}

PtyPair::~PtyPair() {
    // Does nothing after ReleaseMaster, so a master handed to a peer is not closed twice.
    CloseMaster();
    close(slave_);
}

int PtyPair::ReleaseMaster() {
    const int fd = master_;
    master_ = -1;
    return fd;
}

void PtyPair::CloseMaster() {
    if (master_ >= 0) {
        close(master_);
    }
    master_ = -1;
}

LoopbackListener::LoopbackListener(bool listening) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(kLoopback);
    at.sin_port = 0;
    socklen_t size = sizeof at;
    // Port 0 lets the system choose at bind; getsockname then puts the chosen port into at.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        throw std::runtime_error("loopback bind failed");
    }
    port_ = ntohs(at.sin_port);
    if (listening) {
        Listen();
    }
}

LoopbackListener::~LoopbackListener() {
    close(fd_);
}

void LoopbackListener::Listen(int backlog) const {
    if (listen(fd_, backlog) != 0) {
        throw std::runtime_error("listen failed");
    }
}

std::unique_ptr<ScriptedPeer> ScriptedPeer::OnFd(int fd, PeerScript script) {
    return std::unique_ptr<ScriptedPeer>(new ScriptedPeer(fd, -1, std::move(script)));
}

std::unique_ptr<ScriptedPeer> ScriptedPeer::OnListener(int listenFd, PeerScript script) {
    return std::unique_ptr<ScriptedPeer>(new ScriptedPeer(-1, listenFd, std::move(script)));
}

ScriptedPeer::ScriptedPeer(int fd, int listenFd, PeerScript script)
    : fd_(fd), listenFd_(listenFd), script_(std::move(script)) {
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Started last, because Run polls the stop pipe at once.
    thread_ = std::thread([this] { Run(); });
}

ScriptedPeer::~ScriptedPeer() {
    // The byte is never read, so the pipe stays readable and ends the wait in Serve and then the
    // one in Run.
    const char stop = 1;
    (void)write(stopPipe_[1], &stop, 1);
    thread_.join();
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

std::vector<Bytes> ScriptedPeer::Requests() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_;
}

// True when fd has input; false when the peer is asked to stop.
bool ScriptedPeer::WaitReadable(int fd) const {
    pollfd p[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    while (poll(p, 2, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // A stop wins over waiting input. A hang-up without data also counts as readable, so that the
    // read in Serve can notice it.
    return p[1].revents == 0 && p[0].revents != 0;
}

void ScriptedPeer::Run() {
    if (listenFd_ < 0) {
        Serve(fd_);
        return;
    }
    while (WaitReadable(listenFd_)) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            ++connections_;
            Serve(fd);
        }
    }
}

void ScriptedPeer::Serve(int fd) {
    uint8_t buffer[512];
    while (WaitReadable(fd)) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0 || !Answer(fd, Bytes(buffer, buffer + n))) {
            break;
        }
    }
    close(fd);
}

// False once the script hangs up.
bool ScriptedPeer::Answer(int fd, const Bytes& request) {
    int index = 0;
    {
        // The lock covers only the log, not the script. A request is logged before its answer goes
        // out, so a test that has the answer finds the request in Requests().
        std::lock_guard<std::mutex> hold(mutex_);
        index = static_cast<int>(requests_.size());
        requests_.push_back(request);
    }
    const PeerReply reply = script_(request, index);
    for (size_t i = 0; i < reply.chunks.size(); ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.gapMs));
        }
        (void)write(fd, reply.chunks[i].data(), reply.chunks[i].size());
    }
    return !reply.hangUp;
}

Bytes ReadAvailable(int fd, int timeoutMs) {
    Bytes out;
    pollfd p{fd, POLLIN, 0};
    uint8_t buffer[512];
    int wait = timeoutMs;
    while (poll(&p, 1, wait) == 1 && (p.revents & POLLIN) != 0) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        out.insert(out.end(), buffer, buffer + n);
        // With timeoutMs 1000 a silent line costs the full second, but a frame returns about 20 ms
        // after its last byte.
        wait = 20;  // the rest of a frame follows at once
    }
    return out;
}
