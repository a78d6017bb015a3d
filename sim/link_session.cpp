#include "sim/link_session.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace sim {

namespace {
constexpr size_t kReadChunk = 512;
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

LinkSession::LinkSession(UniqueFd fd, bool socket, const Framing& framing, ModbusServer& server,
                         std::chrono::milliseconds quietGap)
    : fd_(std::move(fd)),
      socket_(socket),
      framing_(framing),
      server_(server),
      quietGap_(quietGap) {}

short LinkSession::Events() const {
    return blocked_ ? POLLIN | POLLOUT : POLLIN;
}

std::optional<LinkSession::Clock::time_point> LinkSession::Deadline() const {
    std::optional<Clock::time_point> deadline;
    if (!output_.empty() && !blocked_) {
        deadline = output_.front().due;
    }
    if (!input_.empty() && framing_.EndsAtQuiet()) {
        const auto quietEnd = lastInput_ + quietGap_;
        deadline = deadline ? std::min(*deadline, quietEnd) : quietEnd;
    }
    return deadline;
}

bool LinkSession::Receive(Clock::time_point now) {
    uint8_t chunk[kReadChunk];
    for (;;) {
        const ssize_t n = ::read(fd_.Get(), chunk, sizeof chunk);
        if (n > 0) {
            input_.insert(input_.end(), chunk, chunk + n);
            lastInput_ = now;
            ServeInput(false, now);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of stream or a failed link ends the session; no data yet keeps it.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !broken_;
    }
}

bool LinkSession::Advance(Clock::time_point now) {
    if (!input_.empty() && framing_.EndsAtQuiet() && now - lastInput_ >= quietGap_) {
        ServeInput(true, now);
    }
    return !broken_ && WriteDue(now);
}

void LinkSession::ServeInput(bool quiet, Clock::time_point now) {
    while (!broken_) {
        Parsed item = framing_.Next(input_, quiet);
        switch (item.kind) {
            case Parsed::Kind::NeedMore:
                return;
            case Parsed::Kind::Frame:
                Schedule(server_.Serve(item.request, framing_), now);
                break;
            case Parsed::Kind::TextLine:
                if (std::string answer = server_.ServeLine(item.line); !answer.empty()) {
                    answer += kLineEnd;
                    Delivery delivery;
                    delivery.pieces.push_back({{}, {answer.begin(), answer.end()}});
                    Schedule(std::move(delivery), now);
                }
                break;
            case Parsed::Kind::Dropped:
                break;
            case Parsed::Kind::Broken:
                broken_ = true;
                break;
        }
    }
}

void LinkSession::Schedule(Delivery delivery, Clock::time_point now) {
    // Answers leave in the order of their requests: a delayed one holds back those after it.
    Clock::time_point at = output_.empty() ? now : std::max(now, output_.back().due);
    for (auto& piece : delivery.pieces) {
        at += piece.after;
        output_.push_back({at, std::move(piece.bytes)});
    }
    if (delivery.closeLink) {
        output_.push_back({at, {}, true});
    }
}

bool LinkSession::WriteDue(Clock::time_point now) {
    blocked_ = false;
    while (!output_.empty() && output_.front().due <= now) {
        Scheduled& next = output_.front();
        if (next.closeLink) {
            if (socket_) {
                return false;
            }
            // A serial line cannot be dropped: the request just goes unanswered.
            output_.pop_front();
            continue;
        }
        const ssize_t n = WriteSome(next.bytes);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            blocked_ = errno == EAGAIN || errno == EWOULDBLOCK;
            return blocked_;
        }
        next.bytes.erase(next.bytes.begin(), next.bytes.begin() + n);
        if (next.bytes.empty()) {
            output_.pop_front();
        }
    }
    return true;
}

ssize_t LinkSession::WriteSome(const std::vector<uint8_t>& bytes) {
    return socket_ ? ::send(fd_.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL)
                   : ::write(fd_.Get(), bytes.data(), bytes.size());
}

}  // namespace sim
