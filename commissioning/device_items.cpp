/*
 * Turns the KEY=VALUE words of a write command into a request and lays the requested block words
 * over a device block as read. Each word is split at its first "=" and its key is sought among the
 * item parsers, which fill fields of the write set, then among the device words, which queue a
 * block word and its new value. Parsing ends at the first word not understood; the result then
 * carries an error beside whatever was parsed before it, so the error has to be looked at before
 * the request is used.
 */
#include "commissioning/device_items.h"

#include <functional>
#include <map>
#include <optional>

#include "commissioning/assignment.h"
#include "device/device_words.h"
#include "device/raw_bytes.h"
#include "domain/date_time.h"
#include "domain/quantity.h"
#include "modbus/register_map.h"

namespace {

// A value within its quantity, or the refusal in error.
std::optional<uint32_t> Checked(QuantityId id, std::string_view text, std::string& error) {
    const QuantityCheck check = CheckQuantityText(FixedQuantity(id), text);
    if (!check) {
        error = check.refusal;
        return std::nullopt;
    }
    return static_cast<uint32_t>(*check.value);
}

using ItemParser =
    std::function<bool(const std::string& value, DeviceWriteSet& set, std::string& error)>;

const std::map<std::string, ItemParser, std::less<>>& ItemParsers() {
    static const std::map<std::string, ItemParser, std::less<>> parsers = {
        {"address",
         [](const std::string& v, DeviceWriteSet& s, std::string& error) {
             const auto unit = Checked(QuantityId::kUnitAddress, v, error);
             // A refused value still leaves 0 here with the write flag set; only the returned
             // false tells that the set must not be used.
             s.newUnitAddress = unit.value_or(0);
             s.writeUnitAddress = true;
             return unit.has_value();
         }},
        {"clock", [](const std::string& v, DeviceWriteSet& s,
                     std::string&) { return (s.setClock = v == "now"); }},
        {"verification-date",
         [](const std::string& v, DeviceWriteSet& s, std::string&) {
             const auto date = ParseInstrumentDate(v);
             s.verificationDate = date.value_or(0);
             s.writeVerificationDate = true;
             return date.has_value();
         }},
        {"serial",
         [](const std::string& v, DeviceWriteSet& s, std::string&) {
             // The instrument holds eight characters; a longer number would arrive cut.
             s.serialNumber = v;
             s.writeSerialNumber = true;
             return !v.empty() && v.size() <= kSerialNumberBytes;
         }},
        {"clear-journals",
         [](const std::string& v, DeviceWriteSet& s, std::string&) {
             s.clearJournals = v == "1";
             // "0" is accepted and asks for nothing, while a value such as "yes" makes the whole
             // command fail.
             return v == "0" || v == "1";
         }},
    };
    return parsers;
}

bool ParseWord(const DeviceWordName& word, const std::string& value, DeviceWriteRequest& request,
               std::string& error) {
    // A device word without a quantity is a date, and its refusal leaves error empty.
    const auto number =
        word.quantity ? Checked(*word.quantity, value, error) : ParseInstrumentDate(value);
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
        std::string refusal;
        // A word without "=" has no value, so it takes neither branch and is refused. An item
        // parser wins over a device word of the same key.
        if (value && item != ItemParsers().end()) {
            understood = item->second(*value, result.request.set, refusal);
        } else if (value && word != nullptr) {
            understood = ParseWord(*word, *value, result.request, refusal);
        }
        if (!understood) {
            result.error = "bad write item " + assignment + (refusal.empty() ? "" : ": " + refusal);
            return result;
        }
    }
    // The device block is written only when a block word was asked for; items such as the address
    // or the clock do not set this.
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
        // Words count in units of four bytes, so word 3 starts at byte 12. They are stored in the
        // order given, and of two values for one word the later stays.
        StoreLe32(block, 4 * word, value);
    }
    return block;
}
