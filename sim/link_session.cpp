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
                         std::chrono::milliseconds quietGap, AnswerPacing pacing,
                         LinkTraffic& traffic)
    : fd_(std::move(fd)),
      socket_(socket),
      framing_(framing),
      server_(server),
      quietGap_(quietGap),
      pacing_(pacing),
      traffic_(traffic) {}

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
            if (input_.empty()) {
                refusing_ = BreaksGap(now);
            }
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
        const size_t before = input_.size();
        Parsed item = framing_.Next(input_, quiet);
        const Clock::time_point heard = HeardAt(before - input_.size(), now);
        switch (item.kind) {
            case Parsed::Kind::NeedMore:
                return;
            case Parsed::Kind::Frame:
            case Parsed::Kind::TextLine:
                traffic_.requestBytes += before - input_.size();
                // What follows in the same burst came without a gap.
                if (std::exchange(refusing_, pacing_.FrameGap().count() > 0 && !input_.empty())) {
                    ++traffic_.refused;
                } else if (item.kind == Parsed::Kind::Frame) {
                    Schedule(server_.Serve(item.request, framing_), heard);
                } else if (std::string answer = server_.ServeLine(item.line); !answer.empty()) {
                    answer += kLineEnd;
                    Delivery delivery;
                    delivery.pieces.push_back({{}, {answer.begin(), answer.end()}});
                    Schedule(std::move(delivery), heard);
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

// A device on a serial line takes a request only after the line has been silent for the frame
// gap: a request that begins sooner after the last byte on the line, or while an answer of
// the device is still due or on its way, is lost as on a wire, and so is one that follows
// another without a gap.
bool LinkSession::BreaksGap(Clock::time_point now) const {
    const auto gap = pacing_.FrameGap();
    if (gap.count() == 0) {
        return false;
    }
    return !output_.empty() || now < lastOutput_ + gap || now < heardUntil_ + gap;
}

// The writer hands a request over at once; on a wire its bytes take their time, one after
// the other, behind those that came before.
LinkSession::Clock::time_point LinkSession::HeardAt(size_t size, Clock::time_point now) {
    if (pacing_.byteTime.count() == 0) {
        return now;
    }
    heardUntil_ = std::max(heardUntil_, now) +
                  std::chrono::duration_cast<Clock::duration>(pacing_.byteTime * size);
    return heardUntil_;
}

LinkSession::Clock::time_point LinkSession::OutputEnd() const {
    if (output_.empty()) {
        return Clock::time_point{};
    }
    const Scheduled& last = output_.back();
    return last.due +
           std::chrono::duration_cast<Clock::duration>(pacing_.byteTime * last.bytes.size());
}

void LinkSession::Schedule(Delivery delivery, Clock::time_point now) {
    // Answers leave in the order of their requests: a delayed one holds back those after it.
    Clock::time_point at = std::max(now + pacing_.turnaround, OutputEnd());
    if (!delivery.pieces.empty()) {
        ++traffic_.answers;
    }
    for (auto& piece : delivery.pieces) {
        at = std::max(at + piece.after, OutputEnd());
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
        const ssize_t n = WriteSome(next.bytes, DueBytes(next, now));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            blocked_ = errno == EAGAIN || errno == EWOULDBLOCK;
            return blocked_;
        }
        traffic_.answerBytes += static_cast<uint64_t>(n);
        lastOutput_ = now;
        next.bytes.erase(next.bytes.begin(), next.bytes.begin() + n);
        next.due += std::chrono::duration_cast<Clock::duration>(pacing_.byteTime * n);
        if (next.bytes.empty()) {
            output_.pop_front();
        }
    }
    return true;
}

// At the line's rate only the bytes whose time has come, the first of them at once.
size_t LinkSession::DueBytes(const Scheduled& entry, Clock::time_point now) const {
    if (pacing_.byteTime.count() == 0) {
        return entry.bytes.size();
    }
    const auto due = static_cast<size_t>((now - entry.due) / pacing_.byteTime) + 1;
    return std::min(due, entry.bytes.size());
}

ssize_t LinkSession::WriteSome(const std::vector<uint8_t>& bytes, size_t count) {
    return socket_ ? ::send(fd_.Get(), bytes.data(), count, MSG_NOSIGNAL)
                   : ::write(fd_.Get(), bytes.data(), count);
}

}  // namespace sim
