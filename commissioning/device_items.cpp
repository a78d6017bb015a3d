#include "commissioning/device_items.h"

#include <functional>
#include <map>
#include <optional>

#include "commissioning/assignment.h"
#include "device/device_words.h"
#include "device/raw_bytes.h"
#include "domain/date_time.h"
#include "modbus/register_map.h"
#include "text/typed_number.h"

namespace {

constexpr uint32_t kLastUnit = 247;

// A whole number as a person types it, within what an instrument word holds.
std::optional<uint32_t> Unsigned(std::string_view text) {
    const auto value = TypedNumber(text, NumberKind::kWhole);
    if (!value || *value < 0 || *value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(*value);
}

using ItemParser = std::function<bool(const std::string& value, DeviceWriteSet& set)>;

const std::map<std::string, ItemParser, std::less<>>& ItemParsers() {
    static const std::map<std::string, ItemParser, std::less<>> parsers = {
        {"address",
         [](const std::string& v, DeviceWriteSet& s) {
             const auto unit = Unsigned(v);
             s.newUnitAddress = unit.value_or(0);
             s.writeUnitAddress = true;
             return unit && *unit >= 1 && *unit <= kLastUnit;
         }},
        {"clock",
         [](const std::string& v, DeviceWriteSet& s) { return (s.setClock = v == "now"); }},
        {"verification-date",
         [](const std::string& v, DeviceWriteSet& s) {
             const auto date = ParseInstrumentDate(v);
             s.verificationDate = date.value_or(0);
             s.writeVerificationDate = true;
             return date.has_value();
         }},
        {"serial",
         [](const std::string& v, DeviceWriteSet& s) {
             // The instrument holds eight characters; a longer number would arrive cut.
             s.serialNumber = v;
             s.writeSerialNumber = true;
             return !v.empty() && v.size() <= kSerialNumberBytes;
         }},
        {"clear-journals",
         [](const std::string& v, DeviceWriteSet& s) {
             s.clearJournals = v == "1";
             return v == "0" || v == "1";
         }},
    };
    return parsers;
}

bool ParseWord(const DeviceWordName& word, const std::string& value, DeviceWriteRequest& request) {
    const auto number = word.date ? ParseInstrumentDate(value) : Unsigned(value);
    if (number) {
        request.words.emplace_back(word.word, *number);
    }
    return number.has_value();
}

}  // namespace

DeviceWriteParse ParseDeviceWrite(const std::vector<std::string>& assignments) {
    DeviceWriteParse result;
    for (const std::string& assignment : assignments) {
        const auto [key, value] = SplitAssignment(assignment);
        const auto item = ItemParsers().find(key);
        const DeviceWordName* word = FindDeviceWord(key);
        bool understood = false;
        if (value && item != ItemParsers().end()) {
            understood = item->second(*value, result.request.set);
        } else if (value && word != nullptr) {
            understood = ParseWord(*word, *value, result.request);
        }
        if (!understood) {
            result.error = "bad write item " + assignment;
            return result;
        }
    }
    result.request.set.writeDeviceBlock = !result.request.words.empty();
    return result;
}

RawBlock WithWords(RawBlock block, const DeviceWriteRequest& request) {
    // The block is written after the address register: left as read, its address byte
    // would take the instrument back to the address it had.
    if (request.set.writeUnitAddress) {
        StoreLe32(block, 4 * kUnitAddressWord, request.set.newUnitAddress);
    }
    for (const auto& [word, value] : request.words) {
        StoreLe32(block, 4 * word, value);
    }
    return block;
}
