/*
 * Sorts the rows of a planned write into groups of changes and turns them into the text of the
 * question asked before it. Of takes a journal clear out as a flag, drops rows whose value stays
 * the same and puts each of the rest in exactly one group. QuestionText then prints the groups in
 * a fixed order and leaves out the empty ones. The row's key drives it all: it selects the group
 * and the name shown. Nothing is kept between calls.
 */
#include "pages/parameters/write_preview.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "device/device_words.h"
#include "resources/string_table.h"
#include "text/number_text.h"

namespace write_preview {
namespace {

using S = StringId;

// Compared as exact text by WeakensAlarm and ValueText, so the rows must spell an absent threshold
// just this way.
constexpr std::string_view kNotSet = "not-set";

// The names of the rows that are not words of the device block.
constexpr std::pair<std::string_view, StringId> kItemNames[] = {
    {"serial", S::kRowSerialNumber},
    {"verification-date", S::kRowVerificationDate},
    {"address", S::kRowModbusId},
    {"clock", S::kRowDeviceTime},
    {"analyte", S::kRowAnalyteCode},
    {"units", S::kRowUnits},
    {"display-units", S::kRowDisplayUnits},
    {"sensor-type", S::kRowSensorType},
    {"polling", S::kRowChannelPolling},
    {"poll-type", S::kRowPollType},
    {"calibration-date", S::kRowCalibrationDate},
    {"lower-limit", S::kRowLowLimit},
    {"upper-limit", S::kRowHighLimit},
    {"upper-threshold-1", S::kRowUpperThreshold1},
    {"upper-threshold-2", S::kRowUpperThreshold2},
    {"lower-threshold-1", S::kRowLowerThreshold1},
    {"lower-threshold-2", S::kRowLowerThreshold2},
    // The sensor's passport.
    {"IS", S::kRowSerialNumber},
    {"DS", S::kRowManufactureDate},
    {"CD", S::kRowCalibrationDate},
    {"CA", S::kRowAnalyteCode},
    {"UT", S::kRowUnits},
    {"CH", S::kRowHighLimit},
    {"CL", S::kRowLowLimit},
    {"LE", S::kPreviewLelFactor},
    {"IM", S::kRowManufacturer},
};

// What tells one instrument or sensor from another, and the link that reaches it.
constexpr std::string_view kIdentity[] = {"serial",
                                          "verification-date",
                                          "maintenance-date",
                                          "calibration-date",
                                          "address",
                                          "unit-address",
                                          "baud-rate",
                                          "IS",
                                          "DS",
                                          "CD"};

// The whole key must match. A key missing from kIdentity goes on to the threshold test and,
// failing that, to the other changes.
bool IsIdentity(std::string_view item) {
    return std::ranges::find(kIdentity, item) != std::end(kIdentity);
}

std::string ItemName(std::string_view item) {
    // A device word may have no name of its own; the search then goes on to kItemNames.
    if (const DeviceWordName* word = FindDeviceWord(item); word && word->name) {
        return std::string(StringText(*word->name));
    }
    for (const auto& [key, name] : kItemNames) {
        if (key == item) {
            return std::string(StringText(name));
        }
    }
    // An unknown key is shown as it stands, so that its change is still listed.
    return std::string(item);
}

// Numbers are compared as numbers: a limit the sensor tells as "300" is the 300.0 written.
bool SameValue(const std::string& before, const std::string& after) {
    // Equal text settles values that are no numbers as well, such as two "not-set".
    if (before == after) {
        return true;
    }
    const auto first = WholeDecimalText(before);
    const auto second = WholeDecimalText(after);
    // Texts that differ and are not both numbers count as a change.
    return first && second && *first == *second;
}

// An upper threshold raised or a lower one lowered lets the channel alarm later; one no
// longer set lets it never alarm there.
bool WeakensAlarm(const Change& change) {
    const bool upper = change.item.starts_with("upper-threshold-");
    const bool lower = change.item.starts_with("lower-threshold-");
    // With no threshold read or set before, there is no alarm to weaken, so the change goes to the
    // others.
    if (!(upper || lower) || !change.before || *change.before == kNotSet) {
        return false;
    }
    if (change.after == kNotSet) {
        return true;
    }
    const auto before = WholeDecimalText(*change.before);
    const auto after = WholeDecimalText(change.after);
    // An upper threshold going from 20 to 25 weakens the alarm, from 20 to 15 it does not; a lower
    // one going from 18 to 17 does. Equal numbers or a text that is no number give false.
    return before && after && (upper ? *after > *before : *after < *before);
}

std::string ValueText(std::string_view value) {
    return value == kNotSet ? std::string(StringText(S::kNotSet)) : std::string(value);
}

// For channel 3 the line reads: channel word, "3, ", item name, ": 20 → 25". An item of the
// instrument has no channel part.
std::string Line(const Change& change) {
    std::string line = "  ";
    if (change.channel) {
        line += std::string(StringText(S::kPreviewChannel)) + " " +
                std::to_string(*change.channel) + ", ";
    }
    line += ItemName(change.item) + ": ";
    line += change.before ? ValueText(*change.before) : std::string(StringText(S::kPreviewNotRead));
    line += " → " + ValueText(change.after) + "\n";
    return line;
}

void AddGroup(std::string& text, StringId title, const std::vector<Change>& changes) {
    if (changes.empty()) {
        return;
    }
    text += std::string(StringText(title)) + "\n";
    for (const Change& change : changes) {
        text += Line(change);
    }
    // The blank line parts this group from the next one or from the closing question.
    text += "\n";
}

}  // namespace

Preview Of(const std::vector<ChangeRow>& rows) {
    Preview preview;
    for (const ChangeRow& row : rows) {
        // Taken out before the comparison, so the clear is reported whatever values its row
        // carries.
        if (row.item == "clear-journals") {
            preview.clearJournals = true;
            continue;
        }
        // A row with no old value is kept, since nothing shows that the write would leave it
        // unchanged.
        if (row.oldValue && SameValue(*row.oldValue, row.newValue)) {
            continue;
        }
        Change change{row.channel, row.item, row.oldValue, row.newValue};
        // Identity is tested first. All three branches are vectors of the same type inside
        // preview, so group refers to the real one and not to a copy.
        auto& group = IsIdentity(row.item)   ? preview.identity
                      : WeakensAlarm(change) ? preview.thresholds
                                             : preview.others;
        group.push_back(std::move(change));
    }
    return preview;
}

std::string QuestionText(const Preview& preview, bool fromDefaults) {
    std::string text;
    if (fromDefaults) {
        text += std::string(StringText(S::kPreviewFromDefaults)) + "\n\n";
    }
    text += std::string(StringText(S::kPreviewIntro)) + "\n\n";
    AddGroup(text, S::kPreviewIdentity, preview.identity);
    // The journal clear has no list of its own and stands as a single paragraph between identity
    // and thresholds.
    if (preview.clearJournals) {
        text += std::string(StringText(S::kPreviewClearJournals)) + "\n\n";
    }
    AddGroup(text, S::kPreviewThresholds, preview.thresholds);
    AddGroup(text, S::kPreviewOthers, preview.others);
    text += StringText(S::kPreviewQuestion);
    return text;
}

}  // namespace write_preview
