#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "sim/fault_plan.h"
#include "sim/framing.h"
#include "sim/register_space.h"

namespace sim {

// Answers text lines: takes a line without CR LF, returns the answer line without CR LF,
// empty for no answer.
using TextLineHandler = std::function<std::string(const std::string& line)>;

// The instrument's Modbus server, independent of the link: answers the requests addressed to
// its unit from the register space, under the faults in force, and passes text lines to the
// text handler. Every link of the simulator serves through one server, one request at a time.
class ModbusServer {
public:
    ModbusServer(RegisterSpace& space, uint8_t unit);

    uint8_t Unit() const { return unitSource_ ? unitSource_() : unit_; }
    // The instrument can move its unit address; from then on requests are served at the
    // address the source tells. Set before any link serves.
    void SetUnitSource(std::function<uint8_t()> source) { unitSource_ = std::move(source); }
    FaultPlan& Faults() { return faults_; }
    // Without a handler text lines are ignored. The handler runs on a link's thread with the
    // server's lock held, so it must not call back into the server.
    void SetTextHandler(TextLineHandler handler);

    Delivery Serve(const Request& request, const Framing& framing);
    // The answer line, without CR LF; empty for none.
    std::string ServeLine(const std::string& line);

private:
    RegisterSpace& space_;
    const uint8_t unit_;
    std::function<uint8_t()> unitSource_;
    FaultPlan faults_;
    std::mutex mutex_;
    TextLineHandler textHandler_;
};

}  // namespace sim
