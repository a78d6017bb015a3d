#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "sim/register_space.h"

namespace sim {

// A plain register memory: only defined registers exist, every access touching an undefined
// one is refused with "illegal data address". Safe to fill and inspect while served.
class RegisterMemory : public RegisterSpace {
public:
    RegisterMemory();

    // Defines count registers from start on (clipped at the end of the space), all set to
    // value.
    void Define(uint16_t start, uint32_t count, uint16_t value);
    // Defines one register per value, from start on.
    void Define(uint16_t start, std::span<const uint16_t> values);
    std::optional<uint16_t> Get(uint16_t address) const;

    uint8_t Read(uint16_t start, std::span<uint16_t> values) override;
    uint8_t Write(uint16_t start, std::span<const uint16_t> values) override;

private:
    bool AllDefined(uint16_t start, size_t count) const;

    mutable std::mutex mutex_;
    std::vector<uint16_t> values_;
    std::vector<bool> defined_;
};

}  // namespace sim
