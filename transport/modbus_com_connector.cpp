#include "transport/modbus_com_connector.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace {

constexpr int kQuietGapMs = 2;  // a read ends once the line is quiet this long after bytes
constexpr int kMsPerByte = 1;   // total read limit per requested byte when nothing comes

struct BaudEntry {
    int32_t baud;
    speed_t code;
};

constexpr BaudEntry kBauds[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedCode(int32_t baud, speed_t& code) {
    for (const auto& entry : kBauds) {
        if (entry.baud == baud) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for input; 1 ready, 0 time out, -1 the device is gone or failed.
int WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const int rc = poll(&p, 1, timeoutMs);
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        if (rc <= 0) {
            return rc;
        }
        if ((p.revents & POLLIN) != 0) {
            return 1;
        }
        return -1;  // POLLHUP, POLLERR or POLLNVAL without data
    }
}

// One read of what is waiting; returns the byte count, or -1 when the device is gone
// (a hung-up line reads as end of file although poll said there was input).
int ReadPending(int fd, uint8_t* buffer, int32_t capacity) {
    for (;;) {
        const ssize_t n = read(fd, buffer, static_cast<size_t>(capacity));
        if (n > 0) {
            return static_cast<int>(n);
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            return 0;
        }
        return -1;
    }
}

}  // namespace

ModbusComConnector::ModbusComConnector(PortResolver resolver) : resolver_(std::move(resolver)) {}

ModbusComConnector::~ModbusComConnector() {
    Close();
}

std::string ModbusComConnector::DevicePath(int32_t port) const {
    if (resolver_) {
        std::string path = resolver_(port);
        if (!path.empty()) {
            return path;
        }
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

bool ModbusComConnector::Open(int32_t port, int32_t baud) {
    if (fd_ >= 0) {
        return false;
    }
    // Non-blocking so that the open does not wait for carrier on a modem line.
    const int fd = open(DevicePath(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    fd_ = fd;
    // TIOCEXCL keeps other openers out, but root passes it; the advisory lock also
    // stops a second opener that plays by the same rule.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0 || ioctl(fd_, TIOCEXCL) != 0 || !Configure(baud)) {
        Close();
        return false;
    }
    // Modem lines: a device without them (a pseudo-terminal) refuses, which is harmless.
    const int lines = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(fd_, TIOCMBIS, &lines);
    tcflush(fd_, TCIOFLUSH);
    return true;
}

bool ModbusComConnector::Configure(int32_t baud) const {
    speed_t speed = 0;
    termios tio{};
    if (!SpeedCode(baud, speed) || tcgetattr(fd_, &tio) != 0) {
        return false;
    }
    // Raw bytes: no input translation, no parity check, no software flow control.
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // 8N1; CLOCAL ignores the carrier line, CRTSCTS off means no hardware flow control.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // The read limits are built with poll(); read() itself never waits.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) {
        return false;
    }
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) {
        return false;
    }
    // Writes block until handed to the driver; reads are bounded by poll().
    const int flags = fcntl(fd_, F_GETFL);
    return flags >= 0 && fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

void ModbusComConnector::Close() {
    if (fd_ >= 0) {
        close(fd_);  // also releases the advisory lock
    }
    fd_ = -1;
}

bool ModbusComConnector::Write(uint8_t /*unit*/, const uint8_t* data, int32_t length) {
    if (fd_ < 0 || length < 0) {
        return false;
    }
    int32_t sent = 0;
    while (sent < length) {
        const ssize_t n = write(fd_, data + sent, static_cast<size_t>(length - sent));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<int32_t>(n);
    }
    // Back only once the bytes have left the port: the answer's time starts then, and an
    // RS-485 adapter gets the line back.
    int rc = 0;
    do {
        rc = tcdrain(fd_);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool ModbusComConnector::Read(uint8_t /*unit*/, uint8_t* buffer, int32_t capacity,
                              int32_t& received) {
    received = 0;
    if (fd_ < 0 || capacity < 0) {
        return false;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kMsPerByte * capacity);
    while (received < capacity) {
        const int left = RemainingMs(deadline);
        const int wait = received == 0 ? left : std::min(left, kQuietGapMs);
        const int ready = WaitReadable(fd_, wait);
        if (ready == 0) {
            return true;
        }
        const int n = ready < 0 ? -1 : ReadPending(fd_, buffer + received, capacity - received);
        if (n < 0) {
            received = 0;
            return false;
        }
        received += n;
    }
    return true;
}

bool ModbusComConnector::ReadWaiting(uint8_t /*unit*/, uint8_t* buffer, int32_t capacity,
                                     int32_t& received, int waitMs) {
    received = 0;
    if (fd_ < 0 || capacity < 0) {
        return false;
    }
    const int ready = WaitReadable(fd_, std::max(waitMs, 0));
    if (ready == 0) {
        return true;
    }
    const int n = ready < 0 ? -1 : ReadPending(fd_, buffer, capacity);
    received = std::max(n, 0);
    return n >= 0;
}

void ModbusComConnector::PurgeInput() {
    if (fd_ >= 0) {
        tcflush(fd_, TCIFLUSH);
    }
}
