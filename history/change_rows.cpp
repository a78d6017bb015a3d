/*
 * Builds the history rows of a write by setting what was read before it beside what was written,
 * and fills in the calibration, climate and instrument records kept with them. Values become text
 * first, and these texts are what is compared and stored. DeviceChanges gathers the single items,
 * the device block, the channel blocks and the journal clearing, SensorChanges walks the sensor's
 * items, and ChannelChanges joins the two. A row finds its result by its item's index in the
 * status table, so the order of items here and in that table must agree.
 */
#include "history/change_rows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ctime>
#include <iterator>
#include <optional>
#include <string>

#include "device/device_words.h"
#include "device/instrument_clock.h"
#include "device/loop_settings.h"
#include "device/raw_bytes.h"
#include "domain/analyte_table.h"
#include "domain/date_time.h"
#include "text/number_text.h"

namespace {

// This is also the precision at which block dates are compared: AddBlockRows looks at the
// formatted text, so a date moved from 08:00 to 17:00 of the same day counts as unchanged.
constexpr const char* kDateFormat = "%d.%m.%Y";
constexpr const char* kClockFormat = "%d.%m.%Y %H:%M:%S";

// The analyte's formula for the CAS number the sensor tells; the number itself when unknown.
std::string AnalyteName(const std::string& cas) {
    for (const AnalyteEntry& analyte : AnalyteTable) {
        // Without the check for an empty number, a sensor that tells none would match any table
        // entry whose CAS number is empty. As it is, empty input comes back empty.
        if (!cas.empty() && analyte.cas == cas) {
            return std::string(analyte.formula);
        }
    }
    return cas;
}

// The units as shown for the code the sensor tells; the code itself when unknown.
std::string UnitName(const std::string& code) {
    for (const UnitEntry& unit : UnitTable) {
        if (!code.empty() && unit.codeName == code) {
            return std::string(unit.text);
        }
    }
    return code;
}

// NotAttempted shares the last return with any value outside the enum, so the result is never an
// empty text.
std::string ResultText(WriteStatus status) {
    switch (status) {
        case WriteStatus::Written:
            return "written";
        case WriteStatus::Failed:
            return "failed";
        case WriteStatus::NotAttempted:
            break;
    }
    return "not-attempted";
}

// The caller has built the text before valid is looked at, possibly from data that was never read.
// Dropping it here keeps such a text from being stored as the old value.
std::optional<std::string> Known(bool valid, std::string text) {
    return valid ? std::optional(std::move(text)) : std::nullopt;
}

// The fields of a channel block, as the device page shows them.
enum class FieldKind { Byte, Text, Date, Float };
// The offset counts bytes from the start of the channel block, and the kind decides in FieldText
// how many of them are read and how they become text. The key is stored as the row's item.
struct ChannelField {
    const char* key;
    size_t offset;
    FieldKind kind;
};
// Rows come out in the order of this table. The size must match the number of entries: a larger
// one compiles, but leaves an entry with a null key, which AddBlockRows cannot turn into a string.
constexpr std::array<ChannelField, 15> kChannelFields = {{
    {"analyte", channel_block::kAnalyte, FieldKind::Byte},
    {"units", channel_block::kUnits, FieldKind::Byte},
    {"display-units", channel_block::kDisplayUnits, FieldKind::Byte},
    {"sensor-type", channel_block::kSensorType, FieldKind::Byte},
    {"polling", channel_block::kPolling, FieldKind::Byte},
    {"autocalibration", channel_block::kAutoCalibration, FieldKind::Byte},
    {"poll-type", channel_block::kPollType, FieldKind::Byte},
    {"serial", channel_block::kSerial, FieldKind::Text},
    {"calibration-date", channel_block::kCalibrationDate, FieldKind::Date},
    {"lower-limit", channel_block::kLowerLimit, FieldKind::Float},
    {"upper-limit", channel_block::kUpperLimit, FieldKind::Float},
    {"upper-threshold-1", channel_block::kUpperThreshold1, FieldKind::Float},
    {"upper-threshold-2", channel_block::kUpperThreshold2, FieldKind::Float},
    {"lower-threshold-1", channel_block::kLowerThreshold1, FieldKind::Float},
    {"lower-threshold-2", channel_block::kLowerThreshold2, FieldKind::Float},
}};
// The serial is the only Text entry of kChannelFields, so FieldText uses this one length for the
// whole kind. A text field of another length would need a size of its own.
constexpr size_t kChannelSerialBytes = 8;

std::string FieldText(const RawBlock& block, const ChannelField& field) {
    switch (field.kind) {
        case FieldKind::Byte:
            return std::to_string(block[field.offset]);
        case FieldKind::Text: {
            // The serial has a fixed width and is not sure to end in a zero byte, so the length is
            // given and the text is then cut at the first zero. "AB12" followed by four zeros
            // reads as "AB12"; eight characters without a zero are kept whole, since find then
            // returns npos.
            std::string text(reinterpret_cast<const char*>(block.data() + field.offset),
                             kChannelSerialBytes);
            return text.substr(0, text.find('\0'));
        }
        case FieldKind::Date:
            return FormatSeconds(LoadLe32(block, field.offset), kDateFormat);
        case FieldKind::Float:
            break;
    }
    // The shortest text that reads back as the same float: a threshold set to 25.25 reads so.
    const float value = LoadLeFloat(block, field.offset);
    // This has to come before the number is formatted, or the marker for an absent value would be
    // stored as if it were a real limit.
    if (IsAbsent(value)) {
        return "not-set";  // a threshold the channel does not use
    }
    char text[32];
    // to_chars adds no terminating zero, so the string must end at end.ptr. The shortest form of a
    // float is brief (-1.1754944e-38 takes 14 characters), so 32 are enough and the error code is
    // not looked at.
    const auto end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

std::string WordText(const RawBlock& block, const DeviceWordName& name) {
    // A word is either a date in seconds or a plain number, as its name entry says; both sides of
    // the comparison in DeviceChanges pass through here and so get the same form.
    const uint32_t word = DeviceBlockWord(block, name.word);
    return name.date ? FormatSeconds(word, kDateFormat) : std::to_string(word);
}

// Rows of a block written whole: the items whose text changed, or all when it was not read.
template <typename Fields, typename TextOf>
void AddBlockRows(std::vector<ChangeRow>& rows, std::optional<int32_t> channel,
                  const Fields& fields, bool read, TextOf textOf, WriteStatus status) {
    for (const auto& field : fields) {
        const auto [before, after] = textOf(field);
        // When the block was not read, the before text comes from a block without meaning, so the
        // comparison is skipped and every field gets a row with no old value. When it was read, a
        // field set from 5 to 5 gives no row and one set from 5 to 6 gives a row.
        if (!read || before != after) {
            rows.push_back(
                {channel, std::string(field.key), Known(read, before), after, ResultText(status)});
        }
    }
}

// These items are written one by one on request, so each enabled one gets a row even where the old
// and new values are equal, unlike the fields of a block.
void AddDeviceItems(std::vector<ChangeRow>& rows, const DeviceData& before,
                    const DeviceWriteSet& written, const WriteStatusTable& status) {
    if (written.writeUnitAddress) {
        rows.push_back({std::nullopt, "address",
                        Known(before.unitAddressValid, std::to_string(before.unitAddressValue)),
                        std::to_string(written.newUnitAddress),
                        ResultText(status[kUnitAddressItem])});
    }
    // The write set only says that the clock is to be set, not to what. The new value is therefore
    // worked out from the workstation's time at this call, and it is close to the time written
    // only if the rows are built soon after the write.
    if (written.setClock) {
        rows.push_back({std::nullopt, "clock",
                        Known(before.clockValid, FormatSeconds(before.clock, kClockFormat)),
                        FormatSeconds(ClockFromLocalTime(std::time(nullptr)), kClockFormat),
                        ResultText(status[kClockItem])});
    }
    if (written.writeVerificationDate) {
        rows.push_back({std::nullopt, "verification-date",
                        Known(before.verificationDateValid,
                              FormatSeconds(before.verificationDate, kDateFormat)),
                        FormatSeconds(written.verificationDate, kDateFormat),
                        ResultText(status[kVerificationDateItem])});
    }
    if (written.writeSerialNumber) {
        rows.push_back({std::nullopt, "serial",
                        Known(before.serialNumberValid, before.serialNumber), written.serialNumber,
                        ResultText(status[kSerialNumberItem])});
    }
}

}  // namespace

std::vector<ChangeRow> DeviceChanges(const DeviceData& before, const DeviceWriteSet& written,
                                     const WriteStatusTable& status) {
    std::vector<ChangeRow> rows;
    AddDeviceItems(rows, before, written, status);
    // The whole block is written at once, so one status covers all its words: every changed word
    // gets the same result.
    if (written.writeDeviceBlock) {
        AddBlockRows(
            rows, std::nullopt, DeviceWordNames(), before.deviceBlockValid,
            [&](const DeviceWordName& name) {
                return std::pair(WordText(before.deviceBlock, name),
                                 WordText(written.deviceBlock, name));
            },
            status[kDeviceBlockItem]);
    }
    // Channels count from 0 in the arrays and in the status table but from 1 in the history. Index
    // 2, for example, takes its result from kFirstChannelItem + 2 and is stored as channel 3.
    for (size_t c = 0; c < kMaxChannels; ++c) {
        if (written.writeChannel[c]) {
            AddBlockRows(
                rows, static_cast<int32_t>(c + 1), kChannelFields, before.channelValid[c],
                [&](const ChannelField& field) {
                    return std::pair(FieldText(before.channelBlocks[c], field),
                                     FieldText(written.channelBlocks[c], field));
                },
                status[kFirstChannelItem + c]);
        }
    }
    // Clearing has no earlier value to show, so the old value stays none and "1" only marks that
    // it was asked for.
    if (written.clearJournals) {
        rows.push_back({std::nullopt, "clear-journals", std::nullopt, "1",
                        ResultText(status[kJournalClearItem])});
    }
    return rows;
}

std::vector<ChangeRow> SensorChanges(int32_t channel, const SensorData& before,
                                     const SensorWriteSet& written,
                                     const WriteStatusTable& status) {
    // The entry is held by reference, so an Item must not outlive the SensorData passed in; here
    // both last for the whole call. The value is a copy, because some are formatted on the spot.
    struct Item {
        const char* key;
        const PlainEntry& before;
        bool enabled;
        std::string value;
    };
    // In the order of their write status items.
    const std::array<Item, kSensorWriteItems> items = {{
        {"IS", before.IS, written.IS.enabled != 0, written.IS.value},
        {"DS", before.DS, written.DS.enabled != 0, written.DS.value},
        {"CD", before.CD, written.CD.enabled != 0, written.CD.value},
        {"CA", before.CA, written.CA.enabled != 0, written.CA.value},
        {"UT", before.UT, written.UT.enabled != 0, written.UT.value},
        {"CH", before.CH, written.CH.enabled != 0, FormatTenths(written.CH.value)},
        {"CL", before.CL, written.CL.enabled != 0, FormatTenths(written.CL.value)},
        {"LE", before.LE, written.LE.enabled != 0, FormatTenths(written.LE.value)},
        {"IM", before.IM, written.IM.enabled != 0, written.IM.value},
    }};
    std::vector<ChangeRow> rows;
    // The index serves both the item and its status, so moving an entry of the array without
    // moving its status item would give rows the results of other items.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].enabled) {
            // Enabled items get a row without comparing old and new. The first of the entry's
            // texts is the old value, and the channel goes from 0..7 to 1..8.
            rows.push_back({channel + 1, items[i].key,
                            Known(items[i].before.valid != 0, items[i].before.texts[0]),
                            items[i].value, ResultText(status[i])});
        }
    }
    return rows;
}

std::vector<ChangeRow> ChannelChanges(int32_t channel, const SensorData& sensorBefore,
                                      const DeviceData& deviceBefore, const SensorWriteSet& sensor,
                                      const DeviceWriteSet& device,
                                      const WriteStatusTable& status) {
    // Both calls index the same status table, the sensor's items from 0 and the instrument's by
    // their own item constants.
    std::vector<ChangeRow> rows = SensorChanges(channel, sensorBefore, sensor, status);
    std::ranges::move(DeviceChanges(deviceBefore, device, status), std::back_inserter(rows));
    return rows;
}

std::optional<std::string> CalibrationPointOf(int32_t kind) {
    // The kinds of the calibration panels: the signal and concentration points, and the
    // zero resistance by temperature (two and four results).
    constexpr std::pair<int32_t, const char*> kPoints[] = {{1, "V1"},
                                                           {2, "V2"},
                                                           {kFirstCalibrationPointKind, "C1"},
                                                           {kSecondCalibrationPointKind, "C2"},
                                                           {31, "S1"},
                                                           {32, "S2"},
                                                           {33, "R0"},
                                                           {35, "R0"}};
    // Kinds 33 and 35 both give "R0", so the name alone does not tell which of the two was sent.
    for (const auto& [pointKind, name] : kPoints) {
        if (pointKind == kind) {
            return name;
        }
    }
    return std::nullopt;
}

// Fills only what the sensor's data and the arguments tell. The readings as found and as left, the
// gas, the technician and the maintenance period keep their defaults, and ChamberClimateOf adds
// the climate.
CalibrationRow CalibrationOf(int32_t channel, const SensorData& sensor, std::string point,
                             std::string value, bool accepted) {
    // The sensor fields of the row are plain strings, so an entry that was not read becomes an
    // empty text here, where a ChangeRow would hold none.
    const auto text = [](const PlainEntry& entry) {
        return entry.valid != 0 ? entry.texts[0] : std::string();
    };
    CalibrationRow row;
    row.channel = channel + 1;
    row.sensorType = text(sensor.KS);
    row.sensorSerial = text(sensor.IS);
    row.point = std::move(point);
    row.value = std::move(value);
    row.result = accepted ? "written" : "failed";
    row.analyte = AnalyteName(text(sensor.CA));
    row.units = UnitName(text(sensor.UT));
    row.rangeLow = text(sensor.CL);
    row.rangeHigh = text(sensor.CH);
    return row;
}

// Both fields are assigned in every case, so a climate already in the row is replaced by none when
// this data has no reading.
void ChamberClimateOf(const DeviceData& data, CalibrationRow& row) {
    constexpr int kClimateDecimals = 1;  // 22.5 °C, 45.3 %
    const auto text = [&](float value) -> std::optional<std::string> {
        // The block may be read and still hold no usable number, so absent, infinite and NaN
        // values are turned away one by one; a missing humidity does not cost the row its
        // temperature.
        if (!data.environmentValid || IsAbsent(value) || !std::isfinite(value)) {
            return std::nullopt;
        }
        return FormatFixed(value, kClimateDecimals);
    };
    row.chamberTemperature = text(data.chamberTemperature);
    row.chamberHumidity = text(data.chamberHumidity);
}

std::optional<InstrumentSeen> InstrumentOf(const DeviceData& data, std::string link) {
    // The history store finds an instrument by its serial, so without one there is nothing to
    // attach a record to. An unread version is no obstacle: it becomes an empty text, and the
    // number becomes 0.
    if (!data.serialNumberValid) {
        return std::nullopt;
    }
    return InstrumentSeen{data.serialNumber, data.versionTextValid ? data.versionText : "",
                          data.versionNumberValid ? int64_t{data.versionNumber} : 0,
                          std::move(link)};
}
