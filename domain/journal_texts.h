#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The texts of the instrument's journal records as the journal pages show them and the CSV
// files hold them: the time and event text of an event, the cell of each channel of a
// measurement or averaging record, the rows records with the same time share, and whole
// CSV files.

// One event: four 32-bit words.
struct JournalEvent {
    uint32_t time = 0;  // seconds since 1970-01-01 00:00:00 on the instrument's clock
    uint32_t code = 0;
    uint32_t first = 0;   // channel index, settings sub-code, a time or flags, by code
    uint32_t second = 0;  // a state, a value or a float's bits, by code
};

inline constexpr size_t kJournalChannels = 8;
inline constexpr size_t kValuesPerRecord = 5;

// One measurement or averaging record: the values of up to five consecutive channels.
struct JournalMeasurement {
    uint32_t time = 0;
    std::array<uint32_t, kValuesPerRecord> values{};  // float bits; all ones: no value
    uint32_t layout = 0;  // unit code of value k in bits 4k..4k+3, first channel in bits 24..31
    uint32_t flags = 0;   // threshold flags of value k in bits 4k..4k+3
};

// What a channel cell shows: the value alone (averages), the value with its threshold marks
// (measurements), or only the cells that carry marks (measurements that exceeded a threshold).
enum class CellRule { Value, Marked, OnlyMarked };

// "%Y.%m.%d %H:%M:%S" of the seconds, without a time-zone shift.
std::string JournalTimeText(uint32_t seconds);
// The time column of an event: a power-off event tells the time of the power-off in its
// first word.
std::string EventTimeText(const JournalEvent& event);
// The event text of the string table for the code; "?" for an unknown code.
std::string EventText(const JournalEvent& event);

// "П1", "П2", "П1(вн)" or "П2(вн)" for the four threshold flags of one value, or nothing.
std::string_view ThresholdMarks(uint32_t flags);
// The cell of channel 0..7, or nothing when the record does not cover the channel.
std::optional<std::string> MeasurementCell(const JournalMeasurement& record, size_t channel,
                                           CellRule rule);

// "Канал 1" .. "Канал 8", the title of a channel's column.
std::string ChannelColumnTitle(uint32_t channel);

// Records in a row: records one after another with the same time share one row.
struct MeasurementLine {
    uint32_t time = 0;
    size_t first = 0;  // position of the record that opened the row
    std::array<std::optional<std::string>, kJournalChannels> cells;  // nothing: not covered
};
std::vector<MeasurementLine> MeasurementLines(std::span<const JournalMeasurement> records,
                                              CellRule rule);

// How much of a journal a read that stopped early brought.
struct JournalPart {
    uint32_t read = 0;
    uint32_t total = 0;
};
// "Чтение прервано: 455 из 15 999".
std::string InterruptedReadText(JournalPart part);
// The first field of a journal file: the time column's title, which for a journal read in
// part also says how much of it the file holds, so that the file cannot pass for whole.
std::string JournalFileTimeTitle(const std::optional<JournalPart>& part);
// The name proposed for the file of a journal read in part: "evjournal-partial.csv".
std::string PartialFileName(std::string_view name);

// Whole CSV files: a header line, then one line per event or per row of records, in the
// order given, written as CsvText writes every CSV file.
std::string EventJournalCsv(std::span<const JournalEvent> events,
                            const std::optional<JournalPart>& part = {});
std::string MeasurementJournalCsv(std::span<const JournalMeasurement> records, CellRule rule,
                                  const std::optional<JournalPart>& part = {});
