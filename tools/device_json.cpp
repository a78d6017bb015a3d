/*
 * Turns one DeviceData snapshot, or a table of write outcomes, into JSON on a caller's JsonWriter.
 * The full dump goes from identity fields to the device block, channel blocks and journal
 * descriptors, and ends with the live measurements, which can also be written alone. Small helpers
 * pair a value with its valid flag and write null when it was not read; an unread channel block
 * just stops after its flag. The writer keeps objects open between calls, so keys, values and ends
 * must follow in strict order.
 */
#include "tools/device_json.h"

#include <algorithm>
#include <optional>
#include <string>

#include "commissioning/sensor_items.h"
#include "device/device_words.h"
#include "device/raw_bytes.h"
#include "domain/date_time.h"
#include "resources/string_table.h"

namespace {

constexpr const char* kDateFormat = "%d.%m.%Y";
constexpr const char* kClockFormat = "%d.%m.%y %H:%M:%S";

// An empty optional becomes null in the output, so leftover contents of an unread field never
// appear as a value.
template <typename T>
std::optional<T> IfValid(bool valid, const T& value) {
    return valid ? std::optional<T>(value) : std::nullopt;
}

// {"valid": ..., "value": ...}
template <typename T>
void Valued(JsonWriter& json, std::string_view key, bool valid, const T& value) {
    json.Key(key).BeginObject().Field("valid", valid).Field("value", IfValid(valid, value));
    json.EndObject();
}

// As Valued, with the seconds also as a date text.
void Dated(JsonWriter& json, std::string_view key, bool valid, uint32_t seconds,
           const char* format) {
    json.Key(key).BeginObject().Field("valid", valid).Field("value", IfValid(valid, seconds));
    // The text is formatted as an argument, before valid is looked at, so FormatSeconds also runs
    // on the seconds of an unread field.
    json.Field("text", IfValid(valid, FormatSeconds(seconds, format))).EndObject();
}

// Text in a fixed-size field ends at the first zero byte, or after size bytes when there is none:
// the bytes 'A', '1', 0, 0 with size 4 give "A1". There is no bounds check, so offset + size must
// lie within the block.
std::string BlockText(const RawBlock& block, size_t offset, size_t size) {
    const auto begin = block.begin() + static_cast<std::ptrdiff_t>(offset);
    return {begin, std::find(begin, begin + static_cast<std::ptrdiff_t>(size), 0)};
}

void WriteDeviceWord(JsonWriter& json, const DeviceWordName& word, uint32_t value) {
    json.BeginObject().Field("word", static_cast<int>(word.word)).Field("key", word.key);
    json.Field("name", word.name ? std::optional(StringText(*word.name)) : std::nullopt);
    json.Field("value", value);
    if (word.date) {
        json.Field("text", FormatSeconds(value, kDateFormat));
    }
    if (word.word == kAlertBitsWord) {
        json.Key("bits").BeginArray();
        for (const AlertBitName& bit : AlertBitNames()) {
            // Known bits are listed whether set or not. With value 6, a mask of 4 gives 6 & 4 = 4
            // and "on" is true; a mask of 1 gives 0 and false.
            json.BeginObject()
                .Field("name", StringText(bit.name))
                .Field("on", (value & bit.mask) != 0)
                .EndObject();
        }
        json.EndArray();
    }
    json.EndObject();
}

void WriteDeviceBlock(JsonWriter& json, const DeviceData& data) {
    // The "words" key is left waiting for its value, which must come next: null here or the array
    // below.
    json.Key("deviceBlock").BeginObject().Field("valid", data.deviceBlockValid).Key("words");
    if (!data.deviceBlockValid) {
        json.Null().EndObject();
        return;
    }
    json.BeginArray();
    for (const DeviceWordName& word : DeviceWordNames()) {
        WriteDeviceWord(json, word, DeviceBlockWord(data.deviceBlock, word.word));
    }
    json.EndArray().EndObject();
}

// Adds fields to the object WriteChannelBlocks has open. Offsets are byte positions in the raw
// block; numbers wider than a byte are assembled from little-endian bytes.
void WriteChannelBlock(JsonWriter& json, const RawBlock& b) {
    namespace cb = channel_block;
    json.Field("analyte", b[cb::kAnalyte])
        .Field("units", b[cb::kUnits])
        .Field("displayUnits", b[cb::kDisplayUnits])
        .Field("sensorType", b[cb::kSensorType])
        .Field("polling", b[cb::kPolling])
        .Field("autoCalibration", b[cb::kAutoCalibration])
        .Field("pollType", b[cb::kPollType])
        .Field("serial", BlockText(b, cb::kSerial, kSerialNumberBytes))
        .Field("calibrationDate", LoadLe32(b, cb::kCalibrationDate))
        .Field("lowerLimit", LoadLeFloat(b, cb::kLowerLimit))
        .Field("upperLimit", LoadLeFloat(b, cb::kUpperLimit))
        .Field("upperThreshold1", LoadLeFloat(b, cb::kUpperThreshold1))
        .Field("upperThreshold2", LoadLeFloat(b, cb::kUpperThreshold2))
        .Field("lowerThreshold1", LoadLeFloat(b, cb::kLowerThreshold1))
        .Field("lowerThreshold2", LoadLeFloat(b, cb::kLowerThreshold2));
}

void WriteChannelBlocks(JsonWriter& json, const DeviceData& data) {
    json.Key("channelBlocks").BeginArray();
    for (size_t n = 0; n < kMaxChannels; ++n) {
        // An unread channel keeps its entry, so n = 2 is always the third element and carries
        // channel number 3.
        json.BeginObject().Field("channel", n + 1).Field("valid", data.channelValid[n]);
        if (data.channelValid[n]) {
            WriteChannelBlock(json, data.channelBlocks[n]);
        }
        json.EndObject();
    }
    json.EndArray();
}

template <typename T>
void WriteChannelArray(JsonWriter& json, std::string_view key, bool valid,
                       const std::array<T, kMaxChannels>& values, size_t count) {
    json.Key(key).BeginObject().Field("valid", valid).Key("value");
    if (!valid) {
        json.Null().EndObject();
        return;
    }
    json.BeginArray();
    // count must not exceed kMaxChannels, the size of values.
    for (size_t n = 0; n < count; ++n) {
        if constexpr (std::is_floating_point_v<T>) {
            json.Number(static_cast<double>(values[n]));  // "no value" bits are not a number
        } else {
            json.Number(static_cast<int64_t>(values[n]));
        }
    }
    json.EndArray().EndObject();
}

}  // namespace

size_t MeasuredChannels(const DeviceData& data) {
    return data.deviceBlockValid ? ChannelCount(data.deviceBlock) : kMaxChannels;
}

void WriteMeasurements(JsonWriter& json, const DeviceData& d) {
    // One flag covers the whole environment group, so its values are present or null together.
    const bool env = d.environmentValid;
    json.Key("environment")
        .BeginObject()
        .Field("valid", env)
        .Field("chamberTemperature", IfValid(env, d.chamberTemperature))
        .Field("chamberHumidity", IfValid(env, d.chamberHumidity))
        .Field("batteryState", IfValid(env, d.batteryState))
        .Field("batteryCharge", IfValid(env, d.batteryCharge))
        .Field("batteryVoltage", IfValid(env, d.batteryVoltage))
        .Field("batteryTemperature1", IfValid(env, d.batteryTemperature1))
        .Field("batteryTemperature2", IfValid(env, d.batteryTemperature2))
        .EndObject();
    const size_t count = MeasuredChannels(d);
    WriteChannelArray(json, "channelStatus", d.statusValid, d.channelStatus, count);
    WriteChannelArray(json, "channelValues", d.valuesValid, d.channelValues, count);
    Dated(json, "clock", d.clockValid, d.clock, kClockFormat);
}

void WriteDeviceData(JsonWriter& json, const DeviceData& d) {
    json.BeginObject();
    Valued(json, "unitAddress", d.unitAddressValid, d.unitAddressValue);
    // Shares the clock's flag, while the clock itself is written later by WriteMeasurements.
    json.Field("clockReadAt", IfValid(d.clockValid, d.clockReadAt));
    Dated(json, "verificationDate", d.verificationDateValid, d.verificationDate, kDateFormat);
    Valued(json, "versionText", d.versionTextValid, d.versionText);
    Valued(json, "versionNumber", d.versionNumberValid, d.versionNumber);
    Valued(json, "serialNumber", d.serialNumberValid, d.serialNumber);
    WriteDeviceBlock(json, d);
    WriteChannelBlocks(json, d);
    json.Key("journalDescriptors").BeginObject().Field("valid", d.journalDescriptorsValid);
    json.Key("value");
    if (d.journalDescriptorsValid) {
        json.BeginArray();
        for (const uint32_t word : d.journalDescriptors) {
            json.Number(static_cast<int64_t>(word));
        }
        json.EndArray();
    } else {
        json.Null();
    }
    json.EndObject();
    // Opens no object of its own, so the measurements become direct members of the device object.
    WriteMeasurements(json, d);
    json.EndObject();
}

void WriteItemStatuses(JsonWriter& json, const WriteStatusTable& status) {
    static constexpr const char* kItemNames[] = {"address", "clock", "verificationDate", "serial",
                                                 "deviceBlock"};
    static constexpr const char* kStatusNames[] = {"not attempted", "written", "failed"};
    json.BeginObject();
    for (size_t item = 0; item < kWriteItemCount; ++item) {
        const auto outcome = static_cast<size_t>(status[item]);
        // Zero is "not attempted"; such items are left out of the answer.
        if (outcome == 0) {
            continue;
        }
        // Wraps to a huge number for items before the first channel, which is harmless only
        // because the name choice below tests those ranges first. For item kFirstChannelItem + 2
        // it is 2, named "channel3".
        const size_t channel = item - kFirstChannelItem;
        // The order of the tests matters, and kItemNames must follow the item order from
        // kUnitAddressItem up to kFirstChannelItem.
        const std::string name = item < kUnitAddressItem    ? kSensorWriteKeys[item]
                                 : item < kFirstChannelItem ? kItemNames[item - kUnitAddressItem]
                                 : channel < kMaxChannels ? "channel" + std::to_string(channel + 1)
                                 : item == kJournalClearItem ? "journalClear"
                                 : item == kLockItem         ? "lock"
                                                             : "item" + std::to_string(item);
        // Any outcome above 2 is capped to 2 and reported as "failed", which keeps the index
        // inside kStatusNames.
        json.Field(name, kStatusNames[std::min<size_t>(outcome, 2)]);
    }
    json.EndObject();
}
