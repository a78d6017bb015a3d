/*
 * Keeps the whole 16-bit address space in two parallel arrays, one with the values and one marking
 * which addresses exist. Define is what makes registers exist; Read and Write check the full range
 * first and then copy, all under one mutex, so a refused access changes nothing.
 */
#include "sim/register_memory.h"

#include <algorithm>

#include "sim/modbus_codes.h"

namespace sim {

namespace {
constexpr size_t kSpaceSize = 0x10000;
}

RegisterMemory::RegisterMemory() : values_(kSpaceSize, 0), defined_(kSpaceSize, false) {}

void RegisterMemory::Define(uint16_t start, uint32_t count, uint16_t value) {
    std::lock_guard lock(mutex_);
    // The sum is formed in size_t so that it cannot wrap at 16 bits: start 0xFFFE with count 5
    // gives 0x10003, clipped to 0x10000, and two registers are defined.
    const size_t end = std::min<size_t>(kSpaceSize, size_t{start} + count);
    for (size_t a = start; a < end; ++a) {
        values_[a] = value;
        defined_[a] = true;
    }
}

void RegisterMemory::Define(uint16_t start, std::span<const uint16_t> values) {
    std::lock_guard lock(mutex_);
    const size_t end = std::min<size_t>(kSpaceSize, size_t{start} + values.size());
    for (size_t a = start; a < end; ++a) {
        values_[a] = values[a - start];
        defined_[a] = true;
    }
}

std::optional<uint16_t> RegisterMemory::Get(uint16_t address) const {
    std::lock_guard lock(mutex_);
    if (!defined_[address]) {
        return std::nullopt;
    }
    return values_[address];
}

uint8_t RegisterMemory::Read(uint16_t start, std::span<uint16_t> values) {
    std::lock_guard lock(mutex_);
    if (!AllDefined(start, values.size())) {
        return kIllegalDataAddress;
    }
    std::copy_n(values_.begin() + start, values.size(), values.begin());
    return 0;
}

uint8_t RegisterMemory::Write(uint16_t start, std::span<const uint16_t> values) {
    std::lock_guard lock(mutex_);
    if (!AllDefined(start, values.size())) {
        return kIllegalDataAddress;
    }
    std::copy(values.begin(), values.end(), values_.begin() + start);
    return 0;
}

// Called with mutex_ held, so it must not lock again. Start 65535 with count 1 passes the range
// check, with count 2 it is refused.
bool RegisterMemory::AllDefined(uint16_t start, size_t count) const {
    if (size_t{start} + count > kSpaceSize) {
        return false;
    }
    const auto first = defined_.begin() + start;
    return std::all_of(first, first + static_cast<std::ptrdiff_t>(count), [](bool d) { return d; });
}

}  // namespace sim
