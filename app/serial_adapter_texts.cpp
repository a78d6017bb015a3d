/*
 * Builds the texts shown for a serial port: its row in the list, the note that explains a problem
 * with it and the warning at start-up. The wording comes from the string table, and Filled puts
 * the values into its "%s" places. Description joins what the adapter reports of itself, and Named
 * falls back to the device when that is empty.
 */
#include "app/serial_adapter_texts.h"

#include <initializer_list>
#include <string_view>

#include "resources/string_table.h"

namespace {

// The numbered text with each "%s" replaced by the next of parts.
std::string Filled(StringId id, std::initializer_list<std::string_view> parts) {
    std::string text(StringText(id));
    size_t at = 0;
    for (const std::string_view part : parts) {
        at = text.find("%s", at);
        if (at == std::string::npos) {
            // Parts for which no place is left are dropped; places left without a part stay in the
            // text as "%s".
            break;
        }
        text.replace(at, 2, part);
        // The search goes on behind the inserted part, so a "%s" inside a product name is not
        // filled. With "%s: %s" and the parts "a" and "b", the first step gives "a: %s" and
        // continues at 1, the second gives "a: b".
        at += part.size();
    }
    return text;
}

// What the system says of the port, for the user to recognise it.
std::string Description(const SerialAdapter& adapter) {
    std::string text;
    for (const std::string& part :
         {adapter.manufacturer, adapter.product,
          adapter.serialNumber.empty()
              ? std::string()
              : Filled(StringId::kAdapterSerialNumber, {adapter.serialNumber})}) {
        if (!part.empty()) {
            // The comma is set only between parts, so a missing product leaves no double comma.
            text += (text.empty() ? "" : ", ") + part;
        }
    }
    return text;
}

// The adapter's name for messages: its description, else its device.
std::string Named(const SerialAdapter& adapter) {
    const std::string description = Description(adapter);
    return description.empty() ? adapter.device : description;
}

}  // namespace

std::string AdapterRowText(const SerialAdapter& adapter, bool present) {
    std::string text;
    // Gone is tested first, so a port that is both gone and denied is marked as gone only.
    if (!present) {
        text = std::string(StringText(StringId::kAdapterGone)) + ": ";
    } else if (adapter.access.access == SerialAccess::kDenied) {
        text = std::string(StringText(StringId::kAdapterDenied)) + ": ";
    }
    text += adapter.device;
    if (const std::string description = Description(adapter); !description.empty()) {
        text += " — " + description;
    }
    if (!adapter.stablePath.empty()) {
        const std::string_view folder = kSerialByIdFolder;
        const std::string& stable = adapter.stablePath;
        // A stable path outside the by-id folder is shown whole.
        text += "\n    " + (stable.starts_with(folder) ? stable.substr(folder.size()) : stable);
    }
    return text;
}

std::string AdapterNoteText(const SerialAdapter& adapter, bool present, const std::string& user) {
    if (!present) {
        return Filled(StringId::kAdapterGoneNote, {Named(adapter)});
    }
    if (adapter.access.access != SerialAccess::kDenied) {
        return {};
    }
    // Without a group there is no join command to offer, so this case must be caught before the
    // advice below.
    if (adapter.access.group.empty()) {
        return Filled(StringId::kAdapterOwnerOnly, {adapter.device});
    }
    return Filled(StringId::kAdapterDeniedAdvice, {adapter.device, adapter.access.group,
                                                   JoinGroupCommand(adapter.access.group, user)});
}

std::string MissingAdapterText(int port, const std::string& stablePath) {
    // The parts must stand in the order of the places in the table's text.
    return Filled(StringId::kAdapterMissingAtStart,
                  {std::to_string(port), AdapterNameOfStablePath(stablePath), stablePath});
}
