#include "commissioning/apply_plan.h"

#include <functional>

#include "commissioning/device_write_rules.h"
#include "device/device_words.h"
#include "device/raw_bytes.h"
#include "domain/analyte_table.h"
#include "modbus/register_map.h"
#include "text/number_text.h"

namespace commissioning {
namespace {

constexpr int kLimitDecimals = 1;  // the sensor keeps its limits with one decimal

// The write status items of the passport items a profile writes.
constexpr size_t kAnalyteItem = 3;
constexpr size_t kUnitItem = 4;
constexpr size_t kHighLimitItem = 5;
constexpr size_t kLowLimitItem = 6;
constexpr size_t kManufacturerItem = 8;

std::string KeyOf(DeviceWord word) {
    for (const DeviceWordName& name : DeviceWordNames()) {
        if (name.word == word) {
            return std::string(name.key);
        }
    }
    return {};
}

std::string LimitText(const PlainEntry& entry) {
    return entry.valid != 0 ? FormatFixed(ParseFloatText(entry.texts[0]), kLimitDecimals) : "";
}

std::string EntryText(const PlainEntry& entry) {
    return entry.valid != 0 ? entry.texts[0] : "";
}

// A passport item: its key, its text as read, its text as the write set holds it.
struct PassportItem {
    const char* key;
    size_t statusItem;
    std::function<std::string(const SensorData&)> read;
    std::function<std::string(const SensorWriteSet&)> wanted;
};

const std::vector<PassportItem>& PassportItems() {
    static const std::vector<PassportItem> items = {
        {"analyte", kAnalyteItem, [](const SensorData& d) { return EntryText(d.CA); },
         [](const SensorWriteSet& s) { return s.CA.value; }},
        {"units", kUnitItem, [](const SensorData& d) { return EntryText(d.UT); },
         [](const SensorWriteSet& s) { return s.UT.value; }},
        {"upper-limit", kHighLimitItem, [](const SensorData& d) { return LimitText(d.CH); },
         [](const SensorWriteSet& s) { return FormatFixed(s.CH.value, kLimitDecimals); }},
        {"lower-limit", kLowLimitItem, [](const SensorData& d) { return LimitText(d.CL); },
         [](const SensorWriteSet& s) { return FormatFixed(s.CL.value, kLimitDecimals); }},
        {"manufacturer", kManufacturerItem, [](const SensorData& d) { return EntryText(d.IM); },
         [](const SensorWriteSet& s) { return s.IM.value; }},
    };
    return items;
}

std::string ByteFlag(const RawBlock& block, size_t offset) {
    return block[offset] != 0 ? "1" : "0";
}

std::string FloatAt(const RawBlock& block, size_t offset) {
    return LoadLe32(block, offset) == kAbsentBits
               ? "none"
               : FormatSignificant(LoadLeFloat(block, offset), 7);
}

// A channel block item: its key, and its text in a block.
struct BlockItem {
    const char* key;
    bool sensorGroup;  // written with the passport; else with the channel settings
    std::function<std::string(const RawBlock&)> text;
};

const std::vector<BlockItem>& BlockItems() {
    using namespace channel_block;
    static const std::vector<BlockItem> items = {
        {"channel-analyte", true,
         [](const RawBlock& b) { return std::string(AnalyteCas(b[kAnalyte])); }},
        {"channel-units", true,
         [](const RawBlock& b) { return std::string(UnitCodeName(b[kUnits])); }},
        {"channel-upper-limit", true, [](const RawBlock& b) { return FloatAt(b, kUpperLimit); }},
        {"channel-lower-limit", true, [](const RawBlock& b) { return FloatAt(b, kLowerLimit); }},
        {"polling", false, [](const RawBlock& b) { return ByteFlag(b, kPolling); }},
        {"autocalibration", false, [](const RawBlock& b) { return ByteFlag(b, kAutoCalibration); }},
        {"poll-type", false, [](const RawBlock& b) { return ByteFlag(b, kPollType); }},
        {"display-units", false,
         [](const RawBlock& b) { return std::string(UnitCodeName(b[kDisplayUnits])); }},
        {"upper-threshold-1", false,
         [](const RawBlock& b) { return FloatAt(b, kUpperThreshold1); }},
        {"upper-threshold-2", false,
         [](const RawBlock& b) { return FloatAt(b, kUpperThreshold2); }},
        {"lower-threshold-1", false,
         [](const RawBlock& b) { return FloatAt(b, kLowerThreshold1); }},
        {"lower-threshold-2", false,
         [](const RawBlock& b) { return FloatAt(b, kLowerThreshold2); }},
    };
    return items;
}

bool ChannelRead(const SensorReadValues& read, int channel) {
    return read.channelRead && read.device.channelValid[static_cast<size_t>(channel)];
}

// The channel block the profile wants, over the block as read.
RawBlock WantedBlock(const ProfileRecord& profile, int channel, const SensorReadValues& read) {
    return ProfileChannelBlock(profile, channel,
                               read.device.channelBlocks[static_cast<size_t>(channel)],
                               SensorType(read).value_or(0));
}

// An item to write when it differs, or when every item is to be written.
ApplyItem Item(int channel, std::string key, size_t statusItem, std::string before,
               std::string wanted, const ApplyChoice& choice) {
    ApplyItem item;
    item.channel = channel;
    item.key = std::move(key);
    item.statusItem = statusItem;
    item.write = choice.allItems || before != wanted;
    item.before = std::move(before);
    item.wanted = std::move(wanted);
    return item;
}

bool AnyWritten(const std::vector<ApplyItem>& items, size_t statusItem) {
    for (const ApplyItem& item : items) {
        if (item.write && item.statusItem == statusItem) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<ApplyItem> DeviceApplyItems(const ProfileRecord& profile, const DeviceData& read,
                                        const ApplyChoice& choice) {
    std::vector<ApplyItem> items;
    if (choice.serial) {
        items.push_back(Item(kInstrumentScope, "serial", kSerialNumberItem,
                             read.serialNumberValid ? read.serialNumber : "", *choice.serial,
                             choice));
    }
    for (const DeviceProfileWord& word : DeviceProfileWords()) {
        if (word.word == kUnitAddressWord || !DeviceGroupFlag(profile, word.group)) {
            continue;
        }
        items.push_back(Item(
            kInstrumentScope, KeyOf(word.word), kDeviceBlockItem,
            read.deviceBlockValid ? std::to_string(DeviceBlockWord(read.deviceBlock, word.word))
                                  : "",
            std::to_string(static_cast<uint32_t>(profile.device.*word.field)), choice));
    }
    return items;
}

DeviceWriteSet DeviceApplyWrite(const ProfileRecord& profile, const DeviceData& read,
                                const std::vector<ApplyItem>& items) {
    DeviceWriteSet set;
    for (const ApplyItem& item : items) {
        if (item.write && item.statusItem == kSerialNumberItem) {
            set.serialNumber = item.wanted;
            set.writeSerialNumber = true;
        }
    }
    if (!read.deviceBlockValid || !AnyWritten(items, kDeviceBlockItem)) {
        return set;
    }
    set.deviceBlock = read.deviceBlock;
    for (const DeviceProfileWord& word : DeviceProfileWords()) {
        if (word.word != kUnitAddressWord && DeviceGroupFlag(profile, word.group)) {
            StoreLe32(set.deviceBlock, 4 * static_cast<size_t>(word.word),
                      static_cast<uint32_t>(profile.device.*word.field));
        }
    }
    set.writeDeviceBlock = true;
    return set;
}

std::vector<ApplyItem> SensorApplyItems(const ProfileRecord& profile, int channel,
                                        const SensorReadValues& read, const ApplyChoice& choice) {
    std::vector<ApplyItem> items;
    const SensorWriteSet wanted = ProfilePassport(profile.sensors[static_cast<size_t>(channel)]);
    for (const PassportItem& passport : PassportItems()) {
        if (!profile.wrSensor) {
            break;
        }
        items.push_back(Item(channel, passport.key, passport.statusItem,
                             read.sensorRead ? passport.read(read.sensor) : "",
                             passport.wanted(wanted), choice));
    }
    const RawBlock block = WantedBlock(profile, channel, read);
    const RawBlock& held = read.device.channelBlocks[static_cast<size_t>(channel)];
    for (const BlockItem& blockItem : BlockItems()) {
        if (!(blockItem.sensorGroup ? profile.wrSensor : profile.wrModbus)) {
            continue;
        }
        items.push_back(Item(
            channel, blockItem.key, kFirstChannelItem + static_cast<size_t>(channel),
            ChannelRead(read, channel) ? blockItem.text(held) : "", blockItem.text(block), choice));
    }
    return items;
}

SensorWriteSets SensorApplyWrite(const ProfileRecord& profile, int channel,
                                 const SensorReadValues& read,
                                 const std::vector<ApplyItem>& items) {
    SensorWriteSets sets;
    if (read.sensorRead) {
        sets.sensor = ProfilePassport(profile.sensors[static_cast<size_t>(channel)]);
    }
    const auto written = [&](size_t statusItem) {
        return read.sensorRead && AnyWritten(items, statusItem) ? 1 : 0;
    };
    sets.sensor.CA.enabled = written(kAnalyteItem);
    sets.sensor.UT.enabled = written(kUnitItem);
    sets.sensor.CH.enabled = written(kHighLimitItem);
    sets.sensor.CL.enabled = written(kLowLimitItem);
    sets.sensor.IM.enabled = written(kManufacturerItem);
    sets.sensor.LE.enabled = 0;  // follows the analyte on optical sensors only; not compared
    const size_t index = static_cast<size_t>(channel);
    if (ChannelWritable(read, channel) && AnyWritten(items, kFirstChannelItem + index)) {
        sets.device.channelBlocks[index] = WantedBlock(profile, channel, read);
        sets.device.writeChannel[index] = true;
    }
    return sets;
}

void Conclude(ApplyItem& item, WriteStatus status, bool dryRun) {
    if (dryRun) {
        item.status = item.write ? (item.before == item.wanted ? "same" : "would-write") : "same";
        return;
    }
    const bool asWanted = !item.after.empty() && item.after == item.wanted;
    if (!item.write) {
        item.status = asWanted ? "same" : "differs";
    } else if (status == WriteStatus::Failed) {
        item.status = "refused";
    } else if (status == WriteStatus::NotAttempted) {
        item.status = asWanted ? "same" : "not-written";
    } else {
        item.status = asWanted ? "written" : "differs";
    }
}

bool AllAsWanted(const std::vector<ApplyItem>& items) {
    for (const ApplyItem& item : items) {
        if (item.status != "same" && item.status != "written") {
            return false;
        }
    }
    return true;
}

std::vector<std::string> ProfileProblems(const ProfileRecord& profile,
                                         const ProfileReplacements& replaced,
                                         const std::vector<int>& channels) {
    std::vector<std::string> problems;
    for (const ProfileReplacement& r : replaced) {
        problems.push_back(r.section + "/" + r.key);
    }
    for (const int channel : channels) {
        const SensorProfile& sensor = profile.sensors[static_cast<size_t>(channel)];
        const std::string section = "ProfileSensor_" + std::to_string(channel) + "/";
        const int analyte = AnalyteOf(sensor);
        if (profile.wrSensor && !IsUnitAllowed(analyte, UnitCode(sensor))) {
            problems.push_back(section + "UtCode");
        }
        if (profile.wrModbus && !IsUnitAllowed(analyte, DisplayUnitCode(sensor))) {
            problems.push_back(section + "PrintCode");
        }
        if (ManufacturerProblem(profile, channel)) {
            problems.push_back(section + "Manufacturer");
        }
    }
    return problems;
}

}  // namespace commissioning
