/*
 * Boils a table of per-item write statuses down to a few facts and turns those into the message
 * that reports the write. WriteOutcomeText settles full success first; otherwise it joins the
 * values' part with a line for each closing step that failed.
 */
#include "device/write_outcome.h"

#include <algorithm>
#include <optional>
#include <span>

#include "resources/string_table.h"

WriteOutcome OutcomeOf(const WriteStatusTable& status) {
    // Only the items before kJournalClearItem count as values, so a refused clear does not show up
    // as a failed value.
    const auto values = std::span(status).first(kJournalClearItem);
    WriteOutcome outcome;
    outcome.valuesWritten = std::ranges::find(values, WriteStatus::Written) != values.end();
    outcome.valuesFailed = std::ranges::find(values, WriteStatus::Failed) != values.end();
    outcome.clear = status[kJournalClearItem];
    outcome.lock = status[kLockItem];
    return outcome;
}

namespace {

// The values' part; none when only the closing steps were asked for and failed.
std::optional<StringId> ValuesText(const WriteOutcome& outcome) {
    if (outcome.valuesFailed) {
        return outcome.valuesWritten ? StringId::kWritePartial : StringId::kWriteFailed;
    }
    if (outcome.valuesWritten) {
        return StringId::kWriteValuesWritten;
    }
    // Reached when no value was written or failed. A failed clear or lock gets its own line later;
    // with neither, kWriteFailed keeps the message from being empty.
    const bool closingFailed =
        outcome.clear == WriteStatus::Failed || outcome.lock == WriteStatus::Failed;
    return closingFailed ? std::nullopt : std::optional(StringId::kWriteFailed);
}

}  // namespace

std::string WriteOutcomeText(const WriteOutcome& outcome) {
    if (outcome.Success()) {
        return std::string(StringText(StringId::kWriteSucceeded));
    }
    std::string text;
    const auto addLine = [&](StringId id) {
        text += text.empty() ? "" : "\n";
        text += StringText(id);
    };
    if (const auto values = ValuesText(outcome)) {
        addLine(*values);
    }
    if (outcome.clear == WriteStatus::Failed) {
        addLine(StringId::kWriteClearRefused);
    }
    if (outcome.lock == WriteStatus::Failed) {
        addLine(StringId::kWriteLockNotConfirmed);
    }
    return text;
}
