/*
 * Turns raw 32-bit journal words into display texts, table rows and CSV. An event's code first
 * selects one of a few special formatters; the other codes are looked up in a constant table, and
 * settings changes have a second table keyed by the first word. A measurement record is unpacked
 * into channel cells, neighbouring records with equal times merge into rows, and the CSV writer
 * prints those rows. The functions keep no state between calls, so they need no call order.
 */
#include "domain/journal_texts.h"

#include <algorithm>
#include <bit>

#include "domain/analyte_table.h"
#include "domain/csv_text.h"
#include "domain/date_time.h"
#include "domain/value_format.h"
#include "resources/string_table.h"

namespace {

using enum StringId;

constexpr const char* kTimeFormat = "%Y.%m.%d %H:%M:%S";
constexpr const char* kDateFormat = "%d.%m.%Y";

constexpr uint32_t kPowerOff = 2;
constexpr uint32_t kCalibration = 64;
constexpr uint32_t kThreshold = 128;
constexpr uint32_t kDisplayUnit = 256;
constexpr uint32_t kSettings = 4096;
// This and kMaintenanceDate are settings sub-codes, found in the first word of a kSettings event.
// They are a separate number space from the event codes above: 16 is also an event code in
// kEvents.
constexpr uint32_t kMaintenancePeriod = 15;
constexpr uint32_t kMaintenanceDate = 16;
// Compared with the raw word before any conversion, because these bits read as a float are a NaN,
// which equals nothing, itself included.
constexpr uint32_t kNoValue = 0xFFFFFFFF;
constexpr uint32_t kFirstChannelShift = 24;

// Names the word that decides between whenSet and whenClear; None takes whenSet without looking at
// either word.
enum class Test { None, First, Second };

// Events whose text depends on whether one word is zero; every text takes the channel
// number first + 1 where it has a placeholder.
struct EventEntry {
    uint32_t code;
    Test test;
    StringId whenSet;
    StringId whenClear;
};

// clang-format off
constexpr EventEntry kEvents[] = {
    {1,     Test::Second, kEventDeviceRestarted,  kEventPowerOn},
    {kPowerOff, Test::None, kEventPowerOff,       kEventPowerOff},
    {4,     Test::First,  kEventMeasureStarted,   kEventMeasureStopped},
    {8,     Test::First,  kEventAveragingStarted, kEventAveragingFinished},
    {16,    Test::Second, kEventChannelFaulty,    kEventChannelHealthy},
    {32,    Test::Second, kEventChannelOn,        kEventChannelOff},
    {512,   Test::Second, kEventAutocalOn,        kEventAutocalOff},
    {8192,  Test::First,  kEventBatteryLow,       kEventBatteryNormal},
    {16384, Test::Second, kEventStandardPoll,     kEventEconomyPoll},
    {32768, Test::None,   kEventFactoryReset,     kEventFactoryReset},
};

// Settings changes by sub-code: the text for a non-zero and for a zero value, which fills
// the placeholder where there is one.
struct SettingsEntry {
    uint32_t subCode;
    StringId whenSet;
    StringId whenClear;
};

// Sub-codes 15 and 16 have no row because SettingsText answers them before it searches here. A row
// with the same id twice has one wording, whatever the value.
constexpr SettingsEntry kSettingsChanges[] = {
    {0,  kEventStartAutocalOn,       kEventStartAutocalOff},
    {1,  kEventContinuousMode,       kEventOnDemandMode},
    {2,  kEventSoundChanged,         kEventSoundChanged},
    {3,  kEventDisplaySleepAfter,    kEventDisplaySleepNever},
    {4,  kEventLowBatteryBrightness, kEventLowBatteryBrightness},
    {5,  kEventPollPeriod,           kEventPollPeriod},
    {6,  kEventHeatedPollPeriod,     kEventHeatedPollPeriod},
    {7,  kEventStorePeriod,          kEventStorePeriod},
    {8,  kEventAveragingLength,      kEventAveragingLength},
    {9,  kEventClockChanged,         kEventClockChanged},
    {10, kEventModbusAddress,        kEventModbusAddress},
    {11, kEventModbusRate,           kEventModbusRate},
    {12, kEventSensorFound,          kEventSensorFound},
    {14, kEventPasswordChanged,      kEventPasswordChanged},
    {17, kEventLowBatteryLevel,      kEventLowBatteryLevel},
};
// clang-format on

std::string SettingsText(uint32_t subCode, uint32_t value) {
    if (subCode == kMaintenancePeriod) {
        const MaintenancePeriod period = MaintenancePeriodOf(value);
        return FillText(period.inMonths ? kEventMaintenanceMonths : kEventMaintenanceDays,
                        {period.count});
    }
    // Here the value is itself a date in seconds, so it is formatted and appended rather than
    // passed as a number.
    if (subCode == kMaintenanceDate) {
        return FillText(kEventMaintenanceDate) + FormatSeconds(value, kDateFormat);
    }
    const auto* entry = std::ranges::find(kSettingsChanges, subCode, &SettingsEntry::subCode);
    // A sub-code without a row, such as 13, gives an empty text, whereas an unknown event code
    // gives "?".
    if (entry == std::end(kSettingsChanges)) {
        return {};
    }
    // Sub-code 3 with value 5 takes kEventDisplaySleepAfter and fills in 5; with value 0 it takes
    // kEventDisplaySleepNever.
    return FillText(value != 0 ? entry->whenSet : entry->whenClear, {value});
}

// A calibration or threshold event: the channel in the low byte of the first word, the
// value as the float of the second.
std::string ChannelValueText(StringId id, const JournalEvent& event) {
    return FillText(id, {(event.first & 0xFF) + 1, std::bit_cast<float>(event.second)});
}

// The flags sit in the top byte of the word whose low byte is the channel. The lowest set bit of
// 24..26 decides, and with none of them set the answer is kEventThresholdDown2. For example,
// 0x02000001 gives kEventThresholdUp2, which ChannelValueText fills in for channel 2.
StringId ThresholdText(uint32_t first) {
    if ((first & (1U << 24)) != 0) {
        return kEventThresholdUp1;
    }
    if ((first & (1U << 25)) != 0) {
        return kEventThresholdUp2;
    }
    if ((first & (1U << 26)) != 0) {
        return kEventThresholdDown1;
    }
    return kEventThresholdDown2;
}

// Four-bit field k, counted from the low end: field 1 of 0x4321 is 2.
uint32_t Nibble(uint32_t word, size_t k) {
    return (word >> (4 * k)) & 0xF;
}

}  // namespace

std::string JournalTimeText(uint32_t seconds) {
    return FormatSeconds(seconds, kTimeFormat);
}

std::string EventTimeText(const JournalEvent& event) {
    return JournalTimeText(event.code == kPowerOff ? event.first : event.time);
}

std::string EventText(const JournalEvent& event) {
    switch (event.code) {
        case kCalibration:
            // A non-zero top byte selects the C2 text: 0x01000002 is C2 on channel 3, 0x00000002
            // is C1 on the same channel.
            return ChannelValueText(
                (event.first >> 24) != 0 ? kEventCalibratedC2 : kEventCalibratedC1, event);
        case kThreshold:
            return ChannelValueText(ThresholdText(event.first), event);
        case kDisplayUnit:
            return FillText(kEventDisplayUnitChanged, {event.first + 1}) +
                   std::string(UnitText(static_cast<int>(event.second)));
        case kSettings:
            return SettingsText(event.first, event.second);
        default:
            break;
    }
    const auto* entry = std::ranges::find(kEvents, event.code, &EventEntry::code);
    if (entry == std::end(kEvents)) {
        return "?";
    }
    // Code 16 with first = 2 and second = 1 tests the second word and gives kEventChannelFaulty
    // for channel 3. For Test::None the word picked here has no effect.
    const uint32_t tested = entry->test == Test::First ? event.first : event.second;
    const bool set = entry->test == Test::None || tested != 0;
    return FillText(set ? entry->whenSet : entry->whenClear, {event.first + 1});
}

std::string_view ThresholdMarks(uint32_t flags) {
    // Flags are tested from the highest bit down, so a value with several set shows one mark:
    // 0b0011 gives "П2", not "П1".
    if ((flags & 0b1000) != 0) {
        return "П2(вн)";
    }
    if ((flags & 0b0100) != 0) {
        return "П1(вн)";
    }
    if ((flags & 0b0010) != 0) {
        return "П2";
    }
    if ((flags & 0b0001) != 0) {
        return "П1";
    }
    return {};
}

std::optional<std::string> MeasurementCell(const JournalMeasurement& record, size_t channel,
                                           CellRule rule) {
    const size_t first = record.layout >> kFirstChannelShift;
    // The order matters: channel - first is unsigned and would wrap if channel were below first.
    // With first = 3 the record covers channels 3..7.
    if (channel < first || channel - first >= kValuesPerRecord) {
        return std::nullopt;
    }
    const size_t k = channel - first;
    // An empty string means covered but without a value, which callers can tell from nullopt, not
    // covered.
    if (record.values[k] == kNoValue) {
        return std::string();
    }
    std::string cell = FormatValue(std::bit_cast<float>(record.values[k])) + " " +
                       std::string(UnitText(static_cast<int>(Nibble(record.layout, k))));
    if (rule == CellRule::Value) {
        return cell;
    }
    const std::string_view marks = ThresholdMarks(Nibble(record.flags, k));
    // Under OnlyMarked an unmarked value becomes an empty cell, so the channel still counts as
    // covered.
    if (marks.empty()) {
        return rule == CellRule::OnlyMarked ? std::string() : cell;
    }
    return cell + " " + std::string(marks);
}

std::string ChannelColumnTitle(uint32_t channel) {
    return FillText(kColumnChannel, {channel});
}

std::vector<MeasurementLine> MeasurementLines(std::span<const JournalMeasurement> records,
                                              CellRule rule) {
    std::vector<MeasurementLine> lines;
    for (size_t at = 0; at < records.size(); ++at) {
        const JournalMeasurement& record = records[at];
        // Only the last row is compared, so equal times separated by another time open separate
        // rows. The empty check must come first, since back() needs an element.
        if (lines.empty() || lines.back().time != record.time) {
            lines.push_back({.time = record.time, .first = at, .cells = {}});
        }
        for (size_t channel = 0; channel < kJournalChannels; ++channel) {
            // A channel the record does not cover leaves the cell as it was, so a record starting
            // at channel 0 and the next one starting at 5 complete one row together. If both cover
            // a channel, the later record's cell replaces the earlier one.
            if (auto cell = MeasurementCell(record, channel, rule)) {
                lines.back().cells[channel] = std::move(cell);
            }
        }
    }
    return lines;
}

std::string InterruptedReadText(JournalPart part) {
    return FillText(kJournalReadInterrupted, {part.read, part.total});
}

std::string JournalFileTimeTitle(const std::optional<JournalPart>& part) {
    std::string title(StringText(kColumnDateTime));
    if (part) {
        title += " (" + InterruptedReadText(*part) + ")";
    }
    return title;
}

std::string PartialFileName(std::string_view name) {
    const size_t dot = name.rfind('.');
    // Without a dot, rfind gives npos and substr takes the whole name, so the suffix goes at the
    // end. With several dots the last one counts: "a.b.csv" becomes "a.b-partial.csv".
    const std::string_view stem = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot);
    return std::string(stem) + "-partial" + std::string(extension);
}

std::string EventJournalCsv(std::span<const JournalEvent> events,
                            const std::optional<JournalPart>& part) {
    CsvText csv;
    csv.AddLine({JournalFileTimeTitle(part), StringText(kColumnEvent)});
    for (const JournalEvent& event : events) {
        csv.AddLine({EventTimeText(event), EventText(event)});
    }
    return csv.Text();
}

std::string MeasurementJournalCsv(std::span<const JournalMeasurement> records, CellRule rule,
                                  const std::optional<JournalPart>& part) {
    CsvText csv;
    // Owns the title strings that the header only views. It is filled completely before any view
    // is taken, because growing the vector may move the strings and leave views dangling.
    std::vector<std::string> titles;
    for (uint32_t channel = 1; channel <= kJournalChannels; ++channel) {
        titles.push_back(ChannelColumnTitle(channel));
    }
    const std::string timeTitle = JournalFileTimeTitle(part);
    std::vector<std::string_view> header{timeTitle};
    header.insert(header.end(), titles.begin(), titles.end());
    csv.AddLine(header);
    for (const MeasurementLine& line : MeasurementLines(records, rule)) {
        // Kept in a named variable because fields holds only a view of it, which must stay valid
        // until AddLine.
        const std::string time = JournalTimeText(line.time);
        std::vector<std::string_view> fields{time};
        for (const auto& cell : line.cells) {
            // Uncovered and empty cells both become an empty field, so every line has as many
            // fields as the header and columns stay aligned.
            fields.push_back(cell ? std::string_view(*cell) : std::string_view());
        }
        csv.AddLine(fields);
    }
    return csv.Text();
}
