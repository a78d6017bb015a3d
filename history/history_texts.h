#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_records.h"
#include "history/history_store.h"
#include "resources/string_ids.h"

// How the history's lists read, the same in the window, its CSV files and the client.

// Why the history is not written, as the tool says it once.
std::string_view HistoryProblemText(HistoryProblem problem);

// A workstation time, in local time: "DD.MM.YYYY HH:MM:SS".
std::string WorkstationTimeText(int64_t seconds);
// "old → new"; "?" stands for an old value that was not read before the write.
std::string OldNewText(const ChangeRow& change);
// The channel 1..8, or empty for an item of the instrument.
std::string ChannelText(const std::optional<int32_t>& channel);

// A write's or a point's result in words: "written", "failed" and "not-attempted" of the
// history read "принято", "отказ" and "не выполнено".
std::string ResultText(std::string_view result);
// A reading's state in words: "stable", "unstable", "not-settled", "interrupted".
std::string ReadingStateText(std::string_view state);

// The columns of the lists and the texts of a row, the same in the window and the files.
std::span<const StringId> InstrumentColumns();
std::span<const StringId> ChangeColumns();
std::span<const StringId> CalibrationColumns();
std::vector<std::string> RowTexts(const InstrumentEntry& row);
std::vector<std::string> RowTexts(const ChangeEntry& row);
std::vector<std::string> RowTexts(const CalibrationEntry& row);

// The lists as CSV files, by the journals' rules, the rows in the order given.
std::string InstrumentsCsv(std::span<const InstrumentEntry> rows);
std::string ChangesCsv(std::span<const ChangeEntry> rows);
std::string CalibrationsCsv(std::span<const CalibrationEntry> rows);
