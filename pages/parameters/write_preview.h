#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/history_records.h"

// What a write is about to change, as the question before it shows it. It is taken from the
// rows the write leaves in the service history (built with no item attempted yet), so that
// the question names exactly what the write sends: the items that differ from what was read,
// with the instrument's identity, the journal clear and the alarm thresholds removed or
// loosened set apart.
namespace write_preview {

struct Change {
    std::optional<int32_t> channel;     // 1..8; none for an item of the instrument
    std::string item;                   // the row's key, as the history names it
    std::optional<std::string> before;  // none when it was not read
    std::string after;
};

struct Preview {
    std::vector<Change> identity;    // serial numbers, dates, unit address, link rate
    std::vector<Change> thresholds;  // alarm thresholds removed or moved away from the alarm
    std::vector<Change> others;
    bool clearJournals = false;

    bool Empty() const {
        return identity.empty() && thresholds.empty() && others.empty() && !clearJournals;
    }
};

Preview Of(const std::vector<ChangeRow>& rows);

// The question asked once before the write; fromDefaults says that the values to write are
// the tool's own defaults, neither read from an instrument nor loaded from a profile.
std::string QuestionText(const Preview& preview, bool fromDefaults);

}  // namespace write_preview
