/*
 * Forwards bytes between a tool and an instrument on a background thread and records what the tool
 * sends, under a mutex, so that test threads can copy the record or wait for it to grow. Tcp and
 * Serial set up the endpoints first and start the thread last. Run then serves one serial session,
 * or one TCP connection after another, and Pump does the copying. Both poll loops also watch the
 * stop pipe, which the destructor writes to before it joins the thread.
 */
#include "tests/device/wire_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/transport/link_peers.h"

namespace {

// A write may take only part of the data, so the loop moves on by what was accepted: if 200 of 512
// bytes go out, 312 remain from data + 200. An interrupted call is retried, and a size of 0
// succeeds without writing.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int ConnectLoopback(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(kLoopback);
    at.sin_port = htons(port);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
        return fd;
    }
    // A refused connection leaves no descriptor behind; on -1, Run drops the tool's connection and
    // waits for the next one.
    if (fd >= 0) {
        close(fd);
    }
    return -1;
}

// The instrument's end of its terminal, raw, so that CR and LF pass unchanged.
int OpenTerminal(const std::string& path) {
    // O_NOCTTY keeps this terminal from becoming the controlling terminal of the test process.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (fd < 0 || tcgetattr(fd, &raw) != 0) {
        throw std::runtime_error("cannot open " + path);
    }
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    return fd;
}

}  // namespace

WireRelay::WireRelay() {
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
}

std::unique_ptr<WireRelay> WireRelay::Tcp(uint16_t instrumentPort) {
    std::unique_ptr<WireRelay> relay(new WireRelay);
    relay->listener_ = std::make_unique<LoopbackListener>();
    // Run reads listener_ and pty_ without a lock, so both must be set before the thread starts.
    // The raw pointer stays valid because the destructor joins the thread before any member is
    // destroyed.
    relay->thread_ = std::thread([r = relay.get(), instrumentPort] { r->Run(-1, instrumentPort); });
    return relay;
}

std::unique_ptr<WireRelay> WireRelay::Serial(const std::string& instrumentPath) {
    std::unique_ptr<WireRelay> relay(new WireRelay);
    relay->pty_ = std::make_unique<PtyPair>();
    const int instrumentFd = OpenTerminal(instrumentPath);
    relay->thread_ = std::thread([r = relay.get(), instrumentFd] { r->Run(instrumentFd, 0); });
    return relay;
}

WireRelay::~WireRelay() {
    // The byte is never read back, so the pipe stays readable: once Pump returns on it, the next
    // WaitReadable sees it too and ends Run's accept loop.
    const char stop = 1;
    (void)write(stopPipe_[1], &stop, 1);
    thread_.join();
    // The thread polls this end until it exits, so it is closed only after the join.
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

uint16_t WireRelay::Port() const {
    return listener_->Port();
}

const std::string& WireRelay::SlavePath() const {
    return pty_->SlavePath();
}

std::vector<uint8_t> WireRelay::Sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

bool WireRelay::WaitForSent(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // The condition is tested before waiting, so bytes recorded earlier count and a count of 0
    // returns true at once.
    return grown_.wait_for(lock, limit, [&] { return sent_.size() >= count; });
}

void WireRelay::Run(int instrumentFd, uint16_t instrumentPort) {
    if (pty_) {
        Pump(pty_->Master(), instrumentFd);
        close(instrumentFd);
        return;
    }
    // A tool that loses its connection connects again; its frames keep being recorded.
    for (int toolFd = AcceptTool(); toolFd >= 0; toolFd = AcceptTool()) {
        const int fd = ConnectLoopback(instrumentPort);
        if (fd >= 0) {
            Pump(toolFd, fd);
            close(fd);
        }
        close(toolFd);
    }
}

// True when fd has something (input or a hang-up); false when the relay is to stop.
bool WireRelay::WaitReadable(int fd) const {
    pollfd p[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    while (poll(p, 2, -1) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // A stop request wins even when fd is ready at the same moment.
    return p[1].revents == 0;
}

int WireRelay::AcceptTool() const {
    if (!WaitReadable(listener_->Fd())) {
        return -1;
    }
    return accept4(listener_->Fd(), nullptr, nullptr, SOCK_CLOEXEC);
}

void WireRelay::Pump(int toolFd, int instrumentFd) {
    uint8_t buffer[512];
    for (;;) {
        pollfd p[3] = {{toolFd, POLLIN, 0}, {instrumentFd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(p, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (p[2].revents != 0) {
            return;
        }
        // Any event leads to a read, hang-ups included; the read then returns 0 or an error, which
        // ends the session.
        if (p[0].revents != 0) {
            const ssize_t n = read(toolFd, buffer, sizeof buffer);
            if (n <= 0) {
                return;
            }
            {
                // Bytes are recorded before they are forwarded, so once the instrument has
                // answered a frame, Sent() already holds it. The lock covers only the insert, so a
                // slow write does not hold up readers.
                std::lock_guard lock(mutex_);
                sent_.insert(sent_.end(), buffer, buffer + n);
            }
            grown_.notify_all();
            if (!WriteAll(instrumentFd, buffer, static_cast<size_t>(n))) {
                return;
            }
        }
        if (p[1].revents != 0) {
            const ssize_t n = read(instrumentFd, buffer, sizeof buffer);
            if (n <= 0 || !WriteAll(toolFd, buffer, static_cast<size_t>(n))) {
                return;
            }
        }
    }
}
