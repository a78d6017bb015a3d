/*
 * Turns one request into one delivery: the planned faults are chosen first, then the register
 * space is asked or an exception takes its place, and ShapeAnswer combines the outcome with the
 * faults and the link's framing. Modbus requests and text lines share one mutex, so links on
 * different threads take turns.
 */
#include "sim/modbus_server.h"

#include <utility>

#include "sim/request_executor.h"

namespace sim {

ModbusServer::ModbusServer(RegisterSpace& space, uint8_t unit) : space_(space), unit_(unit) {}

void ModbusServer::SetTextHandler(TextLineHandler handler) {
    std::lock_guard lock(mutex_);
    textHandler_ = std::move(handler);
}

Delivery ModbusServer::Serve(const Request& request, const Framing& framing) {
    // Requests for other units leave before the fault plan is consulted.
    if (request.unit != Unit() || request.pdu.empty()) {
        return {};
    }
    std::lock_guard lock(mutex_);
    // Every request the instrument serves names its first register in bytes 1 and 2.
    const auto first =
        request.pdu.size() >= 3
            ? std::optional<uint16_t>(static_cast<uint16_t>(request.pdu[1] << 8 | request.pdu[2]))
            : std::nullopt;
    const AnswerFaults faults = faults_.Take(first);
    // A request that counts as unheard is never executed, so a write leaves the registers as they
    // were.
    if (!faults.Heard()) {
        return ShapeAnswer(faults, framing, request, {});
    }
    const auto& refusal = faults[FaultKind::Exception];
    const std::vector<uint8_t> answer =
        refusal ? ExceptionPdu(request.pdu[0], static_cast<uint8_t>(refusal->value))
                : ExecuteRequest(space_, request.pdu);
    return ShapeAnswer(faults, framing, request, answer);
}

std::string ModbusServer::ServeLine(const std::string& line) {
    std::lock_guard lock(mutex_);
    return textHandler_ ? textHandler_(line) : std::string{};
}

}  // namespace sim
