/*
 * Takes CR LF-terminated text lines, and byte counts in general, off the front of a link's input
 * buffer.
 */
#include "sim/framing.h"

#include <algorithm>

#include "sim/modbus_codes.h"

namespace sim {

void Consume(std::vector<uint8_t>& input, size_t count) {
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(count));
}

Parsed TakeTextLine(std::vector<uint8_t>& input) {
    static constexpr uint8_t kEnd[] = {'\r', '\n'};
    const auto limit =
        input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), kMaxTextLine));
    const auto end = std::search(input.begin(), limit, std::begin(kEnd), std::end(kEnd));
    // A CR whose LF has not arrived is no match either, so the line waits whole in the buffer.
    if (end == limit) {
        return Parsed::Of(input.size() >= kMaxTextLine ? Parsed::Kind::Broken
                                                       : Parsed::Kind::NeedMore);
    }
    // The text is copied out first, because erasing invalidates the iterators.
    Parsed parsed = Parsed::OfLine(std::string(input.begin(), end));
    Consume(input, static_cast<size_t>(end - input.begin()) + sizeof kEnd);
    return parsed;
}

}  // namespace sim
