/*
 * Builds the list of settings in which an instrument or one of its sensor channels differs from a
 * profile, turns that list into write sets, and judges each item afterwards. The path runs from
 * the values read, through DeviceApplyItems or SensorApplyItems, to DeviceApplyWrite or
 * SensorApplyWrite, and then to Conclude with the text read back. The list is what joins the
 * steps: the write functions act on its write and held marks, so they need the same profile, read
 * values and coverage that produced it. Values are compared as text, so formatting decides what
 * counts as equal. Blocks are patched over the bytes as read, which keeps everything outside the
 * plan unchanged.
 */
#include "commissioning/apply_plan.h"

#include <algorithm>
#include <functional>

#include "commissioning/device_write_rules.h"
#include "commissioning/instrument_profile.h"
#include "device/device_words.h"
#include "device/raw_bytes.h"
#include "domain/analyte_table.h"
#include "modbus/register_map.h"
#include "text/number_text.h"

namespace commissioning {
namespace {

// Both sides of a limit comparison are formatted with this precision, so a sensor text of "25" and
// a profile value of 25 both become "25.0" and count as equal.
constexpr int kLimitDecimals = 1;  // the sensor keeps its limits with one decimal

// The write status items of the passport items a profile writes.
constexpr size_t kAnalyteItem = 3;
constexpr size_t kUnitItem = 4;
constexpr size_t kHighLimitItem = 5;
constexpr size_t kLowLimitItem = 6;
constexpr size_t kManufacturerItem = 8;

constexpr std::string_view kAnalyteKey = "CasIndex";

// DeviceApplyWrite finds a word's item again by this key, so the names must be distinct from one
// another. A word without a name gives an empty key.
std::string KeyOf(DeviceWord word) {
    for (const DeviceWordName& name : DeviceWordNames()) {
        if (name.word == word) {
            return std::string(name.key);
        }
    }
    return {};
}

// The text is parsed and formatted again rather than compared as it came, because the sensor's own
// spelling of a number may differ from the profile's. An invalid entry gives an empty text, which
// later reads as "not-read".
std::string LimitText(const PlainEntry& entry) {
    return entry.valid != 0 ? FormatFixed(ParseFloatText(entry.texts[0]), kLimitDecimals) : "";
}

std::string EntryText(const PlainEntry& entry) {
    return entry.valid != 0 ? entry.texts[0] : "";
}

// A passport item: its key, the profile key deciding it and whether the analyte decides it
// too, its text as read, its text as the write set holds it.
struct PassportItem {
    const char* key;
    std::string_view profileKey;
    // When true, a profile that holds the channel's analyte holds this item as well, even without
    // the item's own key.
    bool byRange;
    size_t statusItem;
    std::function<std::string(const SensorData&)> read;
    std::function<std::string(const SensorWriteSet&)> wanted;
};

// Built once, on the first call; the order here is the order in the plan. SensorApplyWrite sets
// its enabled flags one by one, so a new row here also needs its flag there, or it would be listed
// but not sent.
const std::vector<PassportItem>& PassportItems() {
    static const std::vector<PassportItem> items = {
        {"analyte", kAnalyteKey, true, kAnalyteItem,
         [](const SensorData& d) { return EntryText(d.CA); },
         [](const SensorWriteSet& s) { return s.CA.value; }},
        {"units", "UtCode", true, kUnitItem, [](const SensorData& d) { return EntryText(d.UT); },
         [](const SensorWriteSet& s) { return s.UT.value; }},
        {"upper-limit", "CH", true, kHighLimitItem,
         [](const SensorData& d) { return LimitText(d.CH); },
         [](const SensorWriteSet& s) { return FormatFixed(s.CH.value, kLimitDecimals); }},
        {"lower-limit", "CL", true, kLowLimitItem,
         [](const SensorData& d) { return LimitText(d.CL); },
         [](const SensorWriteSet& s) { return FormatFixed(s.CL.value, kLimitDecimals); }},
        {"manufacturer", "Manufacturer", false, kManufacturerItem,
         [](const SensorData& d) { return EntryText(d.IM); },
         [](const SensorWriteSet& s) { return s.IM.value; }},
    };
    return items;
}

// Any nonzero byte reads as "1", so bytes 1 and 2 compare as equal and such an item is written
// only when every item is asked for.
std::string ByteFlag(const RawBlock& block, size_t offset) {
    return block[offset] != 0 ? "1" : "0";
}

std::string FloatAt(const RawBlock& block, size_t offset) {
    // The absent marker is recognised by its bits before the value is taken as a number. An absent
    // value thus has a text of its own, "none", and differs from any real threshold or limit.
    return LoadLe32(block, offset) == kAbsentBits
               ? "none"
               : FormatSignificant(LoadLeFloat(block, offset), 7);
}

// A channel block item: its key, the profile key deciding it and whether the analyte decides
// it too, its bytes in the block, and its text in a block.
struct BlockItem {
    const char* key;
    std::string_view profileKey;
    bool byRange;
    bool sensorGroup;  // written with the passport; else with the channel settings
    size_t offset;
    // SensorApplyWrite copies exactly this many bytes from offset, so it must match the width of
    // the field: too small leaves part of the old value, too large overwrites the neighbour.
    size_t size;
    std::function<std::string(const RawBlock&)> text;
};

const std::vector<BlockItem>& BlockItems() {
    using namespace channel_block;
    // The offset is captured by value because the reader is kept in the static table and runs long
    // after this helper has returned.
    const auto threshold = [](const char* key, std::string_view profileKey, size_t offset) {
        return BlockItem{key, profileKey, true, false, offset, 4, [offset](const RawBlock& b) {
                             return FloatAt(b, offset);
                         }};
    };
    const auto flag = [](const char* key, std::string_view profileKey, size_t offset) {
        return BlockItem{key, profileKey, false, false, offset, 1, [offset](const RawBlock& b) {
                             return ByteFlag(b, offset);
                         }};
    };
    static const std::vector<BlockItem> items = {
        {"channel-analyte", kAnalyteKey, true, true, kAnalyte, 1,
         [](const RawBlock& b) { return std::string(AnalyteCas(b[kAnalyte])); }},
        {"channel-units", "UtCode", true, true, kUnits, 1,
         [](const RawBlock& b) { return std::string(UnitCodeName(b[kUnits])); }},
        {"channel-upper-limit", "CH", true, true, kUpperLimit, 4,
         [](const RawBlock& b) { return FloatAt(b, kUpperLimit); }},
        {"channel-lower-limit", "CL", true, true, kLowerLimit, 4,
         [](const RawBlock& b) { return FloatAt(b, kLowerLimit); }},
        flag("polling", "Enabled", kPolling),
        flag("autocalibration", "Autoc", kAutoCalibration),
        flag("poll-type", "Fast", kPollType),
        {"display-units", "PrintCode", true, false, kDisplayUnits, 1,
         [](const RawBlock& b) { return std::string(UnitCodeName(b[kDisplayUnits])); }},
        threshold("upper-threshold-1", "ThUp1", kUpperThreshold1),
        threshold("upper-threshold-2", "ThUp2", kUpperThreshold2),
        threshold("lower-threshold-1", "ThDn1", kLowerThreshold1),
        threshold("lower-threshold-2", "ThDn2", kLowerThreshold2),
    };
    return items;
}

// Whether the profile holds an item of a channel: its own key, or the analyte for an item
// its range decides.
bool Holds(const ProfileCoverage& held, int channel, std::string_view profileKey, bool byRange) {
    const std::string section = SensorSectionName(channel);
    // With only CasIndex in the channel's section, "units" and "upper-limit" are held but
    // "manufacturer" and "polling" are not.
    return held.Has(section, profileKey) || (byRange && held.Has(section, kAnalyteKey));
}

bool ChannelRead(const SensorReadValues& read, int channel) {
    // Both are needed: the channel part as a whole must have been read, and this channel's own
    // block must be valid.
    return read.channelRead && read.device.channelValid[static_cast<size_t>(channel)];
}

// The profile with the sensor part the channel is given.
ProfileRecord Applied(const ProfileRecord& profile, int channel, const SensorReadValues& read,
                      const ProfileCoverage& held) {
    ProfileRecord applied = profile;
    applied.sensors[static_cast<size_t>(channel)] = AppliedSensor(profile, channel, read, held);
    return applied;
}

// The channel block the profile wants, over the block as read.
RawBlock WantedBlock(const ProfileRecord& applied, int channel, const SensorReadValues& read) {
    // SensorApplyItems takes its wanted texts from this block and SensorApplyWrite its bytes, so
    // what is listed is what is sent. A sensor type that is not known is passed as 0.
    return ProfileChannelBlock(applied, channel,
                               read.device.channelBlocks[static_cast<size_t>(channel)],
                               SensorType(read).value_or(0));
}

// An item to write when it differs, or when every item is to be written; one the profile
// does not hold is listed with what it holds and left.
ApplyItem Item(int channel, std::string key, size_t statusItem, std::string before,
               std::string wanted, const ApplyChoice& choice, bool held = true) {
    ApplyItem item;
    item.channel = channel;
    item.key = std::move(key);
    item.statusItem = statusItem;
    item.held = held;
    // Decided before the two texts are moved into the item below, since the comparison needs both
    // intact. A value that was not read is empty and so differs from a wanted "25.0": the item is
    // marked for writing, and the write functions then hold it back where the read it depends on
    // failed.
    item.write = held && (choice.allItems || before != wanted);
    item.before = std::move(before);
    item.wanted = held ? std::move(wanted) : "";
    return item;
}

bool IsLinkWord(DeviceWord word) {
    return word == kUnitAddressWord || word == kBaudRateWord;
}

// A device word the apply takes from the profile: its group checked, its key held, and the
// link words only when asked for.
bool Copied(const ProfileRecord& profile, const DeviceProfileWord& word,
            const ApplyChoice& choice) {
    // A word that fails the key or link test is still listed, but as not held; an unchecked group
    // is left out of the list altogether by DeviceApplyItems.
    return DeviceGroupFlag(profile, word.group) && choice.held.Has("Device", word.profileKey) &&
           (choice.withLink || !IsLinkWord(word.word));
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
        // The serial number comes from the choice and not from the profile, so it keeps the
        // default of being held and no coverage is consulted.
        items.push_back(Item(kInstrumentScope, "serial", kSerialNumberItem,
                             read.serialNumberValid ? read.serialNumber : "", *choice.serial,
                             choice));
    }
    for (const DeviceProfileWord& word : DeviceProfileWords()) {
        if (!DeviceGroupFlag(profile, word.group)) {
            continue;
        }
        // All words share one status item because they travel in a single block. The cast to
        // uint32_t matches the one used when DeviceApplyWrite stores the word, so the text shown
        // is the value stored.
        items.push_back(Item(kInstrumentScope, KeyOf(word.word), kDeviceBlockItem,
                             read.deviceBlockValid
                                 ? std::to_string(DeviceBlockWord(read.deviceBlock, word.word))
                                 : "",
                             std::to_string(static_cast<uint32_t>(profile.device.*word.field)),
                             choice, Copied(profile, word, choice)));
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
    // The block is written whole, so without a valid read there is nothing to patch and only the
    // serial number can go out. The same holds when no word needs writing.
    if (!read.deviceBlockValid || !AnyWritten(items, kDeviceBlockItem)) {
        return set;
    }
    // Starting from the block as read keeps the words the profile does not hold, and link words
    // that were not asked for, at their present values.
    set.deviceBlock = read.deviceBlock;
    for (const DeviceProfileWord& word : DeviceProfileWords()) {
        const auto key = KeyOf(word.word);
        const bool taken = std::any_of(items.begin(), items.end(), [&](const ApplyItem& item) {
            // Tests held and not write: once the block goes out, each held word is stored, and
            // those that already matched simply get the same value again.
            return item.held && item.statusItem == kDeviceBlockItem && item.key == key;
        });
        if (taken) {
            // Words are four bytes each, so word 3 occupies bytes 12 to 15.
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
    // Texts are taken from the applied profile, while coverage is still judged on what the profile
    // itself holds. Values filled in from the sensor therefore never become items to write.
    const ProfileRecord applied = Applied(profile, channel, read, choice.held);
    const SensorWriteSet wanted = ProfilePassport(applied.sensors[static_cast<size_t>(channel)]);
    for (const PassportItem& passport : PassportItems()) {
        if (!profile.wrSensor) {
            break;
        }
        items.push_back(Item(channel, passport.key, passport.statusItem,
                             read.sensorRead ? passport.read(read.sensor) : "",
                             passport.wanted(wanted), choice,
                             Holds(choice.held, channel, passport.profileKey, passport.byRange)));
    }
    const RawBlock block = WantedBlock(applied, channel, read);
    // This is the block as read from the instrument, unlike choice.held, which is the profile's
    // coverage.
    const RawBlock& held = read.device.channelBlocks[static_cast<size_t>(channel)];
    for (const BlockItem& blockItem : BlockItems()) {
        if (!(blockItem.sensorGroup ? profile.wrSensor : profile.wrModbus)) {
            continue;
        }
        // The items of a channel block share one status item, kFirstChannelItem plus the channel,
        // so one write result stands for them all.
        items.push_back(
            Item(channel, blockItem.key, kFirstChannelItem + static_cast<size_t>(channel),
                 ChannelRead(read, channel) ? blockItem.text(held) : "", blockItem.text(block),
                 choice, Holds(choice.held, channel, blockItem.profileKey, blockItem.byRange)));
    }
    return items;
}

// The items written go to the sensor as one set, the LE factor with the analyte. The channel block
// is the one as read with the bytes of the items written, the sensor's type and the marker words,
// so that nothing the profile does not hold changes.
SensorWriteSets SensorApplyWrite(const ProfileRecord& profile, int channel,
                                 const SensorReadValues& read, const std::vector<ApplyItem>& items,
                                 const ProfileCoverage& held) {
    SensorWriteSets sets;
    const ProfileRecord applied = Applied(profile, channel, read, held);
    if (read.sensorRead) {
        sets.sensor = ProfilePassport(applied.sensors[static_cast<size_t>(channel)]);
    }
    const auto written = [&](size_t statusItem) {
        // Without a sensor read the passport stays at its defaults, so each flag must be 0 as
        // well, even if the plan marked the item for writing.
        return read.sensorRead && AnyWritten(items, statusItem) ? 1 : 0;
    };
    sets.sensor.CA.enabled = written(kAnalyteItem);
    sets.sensor.UT.enabled = written(kUnitItem);
    sets.sensor.CH.enabled = written(kHighLimitItem);
    sets.sensor.CL.enabled = written(kLowLimitItem);
    // Comes after the analyte's flag is set, because the LE factor is written along with the
    // analyte.
    FollowAnalyte(sets.sensor);
    sets.sensor.IM.enabled = written(kManufacturerItem);
    const size_t index = static_cast<size_t>(channel);
    // Returning here still delivers the passport part; only the channel block is left out.
    if (!ChannelWritable(read, channel) || !AnyWritten(items, kFirstChannelItem + index)) {
        return sets;
    }
    const RawBlock wantedBlock = WantedBlock(applied, channel, read);
    RawBlock block = MarkedChannelBlock(read.device.channelBlocks[index]);
    if (profile.wrModbus) {
        // The sensor type has no row in BlockItems, so it is copied here. It goes along only when
        // the block is being written anyway and the channel settings are checked; it never causes
        // a write by itself.
        block[channel_block::kSensorType] = wantedBlock[channel_block::kSensorType];
    }
    for (const BlockItem& blockItem : BlockItems()) {
        const bool write = std::any_of(items.begin(), items.end(), [&](const ApplyItem& item) {
            // The key alone is enough to match although the list also holds passport items,
            // because the block's counterparts are named differently, as "channel-units" beside
            // "units".
            return item.write && item.key == blockItem.key;
        });
        if (write) {
            std::copy_n(wantedBlock.begin() + static_cast<std::ptrdiff_t>(blockItem.offset),
                        blockItem.size,
                        block.begin() + static_cast<std::ptrdiff_t>(blockItem.offset));
        }
    }
    sets.device.channelBlocks[index] = block;
    sets.device.writeChannel[index] = true;
    return sets;
}

// Outside a dry run, item.after must already hold the text read back after the write, since the
// verdict rests on it as well as on the write status.
void Conclude(ApplyItem& item, WriteStatus status, bool dryRun) {
    if (!item.held) {
        item.status = "not-in-profile";
        return;
    }
    if (dryRun) {
        // The equality is tested again because write is also set when every item is to be written:
        // "25.0" against "25.0" is then still reported as "same".
        item.status = item.before.empty()                         ? "not-read"
                      : !item.write || item.before == item.wanted ? "same"
                                                                  : "would-write";
        return;
    }
    const bool asWanted = item.after == item.wanted;
    if (item.write && status == WriteStatus::Failed) {
        // A failed write whose value nevertheless reads back as wanted did reach the instrument,
        // so only its answer was lost. The test for empty keeps two empty texts from passing as
        // such a match.
        item.status = asWanted && !item.after.empty() ? "answer-lost" : "refused";
    } else if (item.after.empty()) {
        item.status = "not-read";
    } else if (!item.write || status == WriteStatus::NotAttempted) {
        // An item that was not to be written matched at planning time, so "differs" here means
        // that its value has changed since. If a write was planned but not attempted, a mismatch
        // is "not-written".
        item.status = asWanted ? "same" : (item.write ? "not-written" : "differs");
    } else {
        item.status = asWanted ? "written" : "differs";
    }
}

// An empty list passes. Items the profile does not hold do not count against the result, but
// "would-write" and "not-read" do.
bool AllAsWanted(const std::vector<ApplyItem>& items) {
    return std::all_of(items.begin(), items.end(), [](const ApplyItem& item) {
        return item.status == "same" || item.status == "written" || item.status == "answer-lost" ||
               item.status == "not-in-profile";
    });
}

SensorProfile AppliedSensor(const ProfileRecord& profile, int channel, const SensorReadValues& read,
                            const ProfileCoverage& held) {
    const SensorProfile& own = profile.sensors[static_cast<size_t>(channel)];
    // A profile that names the analyte brings its own range and is used as it stands, as it is
    // when nothing was read to build on.
    if (held.Has(SensorSectionName(channel), kAnalyteKey) ||
        !(read.sensorRead || ChannelRead(read, channel))) {
        return own;
    }
    SensorProfile applied =
        SensorProfileOf(read.sensor, read.device.channelBlocks[static_cast<size_t>(channel)]);
    // Laid over the values read, so the order matters: a profile holding only ThUp1 changes that
    // threshold and leaves the channel's other values as the instrument has them.
    TakeHeldKeys(applied, own, held, channel);
    return applied;
}

std::vector<ProfileFault> AppliedFaults(const ProfileRecord& profile, int channel,
                                        const SensorReadValues& read, const ProfileCoverage& held) {
    // Checks the same combined profile the plan and the write use, so a held value is judged
    // together with the values read from the sensor.
    return SensorPartFaults(Applied(profile, channel, read, held), channel, held);
}

}  // namespace commissioning
