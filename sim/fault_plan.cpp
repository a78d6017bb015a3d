/*
 * Decides which faults spoil a request and shapes its answer accordingly. Take uses up the plan
 * under the mutex and returns copies, so ShapeAnswer works without a lock on a snapshot that later
 * changes to the plan cannot touch. ShapeAnswer shortens the PDU, wraps it, damages the checksum
 * and cuts the frame, in that order.
 */
#include "sim/fault_plan.h"

#include <algorithm>

#include "sim/modbus_codes.h"

namespace sim {

void FaultPlan::Inject(const Fault& fault) {
    std::lock_guard lock(mutex_);
    inForce_.active[static_cast<size_t>(fault.kind)] = fault;
}

void FaultPlan::Clear() {
    std::lock_guard lock(mutex_);
    // Only the faults go; the counts behind Met run on.
    inForce_ = {};
}

AnswerFaults FaultPlan::Take(std::optional<uint16_t> firstRegister) {
    std::lock_guard lock(mutex_);
    AnswerFaults now;
    for (size_t kind = 0; kind < kFaultKinds; ++kind) {
        auto& fault = inForce_.active[kind];
        // A request without a register (nullopt) equals no number, so it meets only faults set for
        // any register.
        if (!fault ||
            (fault->firstRegister != kAnyRegister && fault->firstRegister != firstRegister)) {
            continue;
        }
        // With after = 1 and times = 1 the first matching request passes, the second is spoilt and
        // the third finds the slot empty.
        if (fault->after > 0) {
            --fault->after;
            continue;
        }
        // Copied before the countdown below, which may empty the slot.
        now.active[kind] = fault;
        ++met_[kind];
        if (fault->times != kUntilCleared && --fault->times <= 0) {
            fault.reset();
        }
    }
    return now;
}

int FaultPlan::Met(FaultKind kind) const {
    std::lock_guard lock(mutex_);
    return met_[static_cast<size_t>(kind)];
}

namespace {

std::vector<Piece> Cut(std::vector<uint8_t> frame, const AnswerFaults& faults) {
    const auto& delay = faults[FaultKind::Delay];
    const std::chrono::milliseconds first{delay ? delay->value : 0};
    const auto& split = faults[FaultKind::Split];
    if (!split || split->value <= 0) {
        return {{first, std::move(frame)}};
    }
    std::vector<Piece> pieces;
    const auto size = static_cast<size_t>(split->value);
    // Ten bytes split by 4 go out as 4, 4 and 2; the delay precedes the first piece, gapMs the
    // others.
    for (size_t at = 0; at < frame.size(); at += size) {
        const auto end =
            frame.begin() + static_cast<std::ptrdiff_t>(std::min(frame.size(), at + size));
        pieces.push_back(
            {pieces.empty() ? first : std::chrono::milliseconds{split->gapMs},
             std::vector<uint8_t>(frame.begin() + static_cast<std::ptrdiff_t>(at), end)});
    }
    return pieces;
}

// A read answer with its last registers left off and its byte count telling so; other
// answers as they are.
std::vector<uint8_t> Shortened(std::span<const uint8_t> answer, const AnswerFaults& faults) {
    std::vector<uint8_t> pdu(answer.begin(), answer.end());
    const auto& shorten = faults[FaultKind::Short];
    if (!shorten || pdu.size() < 2 || pdu[0] != kReadInputRegisters) {
        return pdu;
    }
    // Two bytes per register, capped at the byte count so that it cannot wrap: with 4 data bytes,
    // leaving off one register gives a count of 2.
    const size_t cut = std::min<size_t>(2 * static_cast<size_t>(shorten->value), pdu[1]);
    pdu[1] = static_cast<uint8_t>(pdu[1] - cut);
    pdu.resize(pdu.size() - cut);
    return pdu;
}

}  // namespace

Delivery ShapeAnswer(const AnswerFaults& faults, const Framing& framing, const Request& request,
                     std::span<const uint8_t> answer) {
    Delivery delivery;
    // Tested before Heard, which is false for a drop too and would return without closing the
    // link.
    if (faults[FaultKind::Drop]) {
        delivery.closeLink = true;
        return delivery;
    }
    if (!faults.Heard() || answer.empty()) {
        return delivery;
    }
    const uint8_t unit =
        faults[FaultKind::WrongUnit] ? static_cast<uint8_t>(request.unit + 1) : request.unit;
    const uint16_t transaction = faults[FaultKind::StaleTransaction]
                                     ? static_cast<uint16_t>(request.transaction - 1)
                                     : request.transaction;
    std::vector<uint8_t> frame = framing.Wrap(transaction, unit, Shortened(answer, faults));
    // Done after wrapping, when the checksum exists; framings without one keep their last data
    // byte.
    if (faults[FaultKind::BadCrc] && framing.ChecksumLength() > 0) {
        frame.back() ^= 0xFF;
    }
    delivery.pieces = Cut(std::move(frame), faults);
    return delivery;
}

}  // namespace sim
