#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "sim/framing.h"

namespace sim {

enum class FaultKind {
    NoAnswer,          // the request goes unheard
    BadCrc,            // the answer's checksum is damaged (RTU)
    WrongUnit,         // the answer names another unit
    StaleTransaction,  // the answer carries the previous transaction id (TCP)
    Split,             // the answer goes out in pieces with pauses between them
    Exception,         // the request is refused with an exception code instead of served
    Delay,             // the answer waits before it goes out
    Drop,              // the link is closed instead of answering (TCP)
    Short,             // a register read answers fewer registers than asked, well formed
};
inline constexpr size_t kFaultKinds = 9;

inline constexpr int kUntilCleared = -1;
inline constexpr int kAnyRegister = -1;

struct Fault {
    FaultKind kind = FaultKind::NoAnswer;
    int times = kUntilCleared;  // how many of the next requests it spoils
    int value = 0;  // Exception: the code; Delay: ms; Split: bytes per piece; Short: registers
    int gapMs = 0;  // Split: pause between pieces
    // Only requests addressing this first register meet the fault and count against it, so
    // that one step of a longer exchange (the write lock, the command register) can fail.
    int firstRegister = kAnyRegister;
    int after = 0;  // requests it would meet that pass unspoilt before it starts (the unlock
                    // before a lock on the same register)

    static Fault Of(FaultKind kind, int times = kUntilCleared, int value = 0, int gapMs = 0) {
        Fault fault;
        fault.kind = kind;
        fault.times = times;
        fault.value = value;
        fault.gapMs = gapMs;
        return fault;
    }
};

// The faults that meet one request.
struct AnswerFaults {
    std::array<std::optional<Fault>, kFaultKinds> active;

    const std::optional<Fault>& operator[](FaultKind kind) const {
        return active[static_cast<size_t>(kind)];
    }
    // Whether the request is served at all.
    bool Heard() const { return !(*this)[FaultKind::NoAnswer] && !(*this)[FaultKind::Drop]; }
};

// Bytes to put on the link, each piece after the pause before it.
struct Piece {
    std::chrono::milliseconds after{0};
    std::vector<uint8_t> bytes;
};
struct Delivery {
    std::vector<Piece> pieces;
    bool closeLink = false;  // close once the pieces are out
};

// The faults in force, each for its own number of coming requests. Both links of the
// simulator draw from one plan; tests change it while the links run.
class FaultPlan {
public:
    // Replaces any fault of the same kind.
    void Inject(const Fault& fault);
    void Clear();
    // Counts one request (addressing firstRegister, when it addresses one) against every
    // fault in force that it meets and returns those.
    AnswerFaults Take(std::optional<uint16_t> firstRegister = std::nullopt);
    // How many requests the faults of a kind have spoilt since the plan was made, so that a
    // test can tell when a fault has met its request.
    int Met(FaultKind kind) const;

private:
    mutable std::mutex mutex_;
    AnswerFaults inForce_;
    std::array<int, kFaultKinds> met_{};
};

// What goes on the link for the request whose answer PDU is answer (empty: none).
Delivery ShapeAnswer(const AnswerFaults& faults, const Framing& framing, const Request& request,
                     std::span<const uint8_t> answer);

}  // namespace sim
