/*
 * Reads a profile file into a record, the set of keys it holds and a list of faults, and checks a
 * channel's sensor part against its analyte. Reader decodes the bytes to UTF-8 and walks the
 * lines, keeping the current section as state; a key's value is stored and the key marked as held
 * only when the value passes the check of its quantity. Once all lines are read, missing ranges
 * are filled in, then each sensor part is checked, and the faults are sorted by line. The coverage
 * of held keys is what lets a partial file be laid over a channel's own values later. Reading does
 * not stop at a fault, so one pass reports faults from the whole file.
 */
#include "commissioning/profile_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>

#include "commissioning/sensor_write_rules.h"
#include "config/cp1251.h"
#include "domain/analyte_table.h"
#include "domain/quantity.h"
#include "resources/string_table.h"
#include "text/number_text.h"
#include "text/plain_text.h"
#include "text/typed_number.h"

namespace commissioning {
namespace {

constexpr std::string_view kProfileSection = "Profile";
constexpr std::string_view kDeviceSection = "Device";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr float kOwnValue = -1;            // a limit or unit of the range
constexpr float kDefaultThreshold = 1e9F;  // the analyte's default threshold

constexpr int kUnitOfRange = -1;

// A range index within the analyte table's widest; the analyte's own is checked once known.
Quantity RangeIndexQuantity(int ranges) {
    // With 3 ranges the highest index allowed is 2.
    Quantity quantity;
    quantity.high = ranges - 1;
    return quantity;
}

struct FlagKey {
    std::string_view key;
    bool ProfileRecord::*field;
};
// These rows both name the keys of the "Profile" section and tell which flag each one sets.
constexpr FlagKey kFlagKeys[] = {
    {"WrSensor", &ProfileRecord::wrSensor},
    {"WrModbus", &ProfileRecord::wrModbus},
    {"WrDevCommons", &ProfileRecord::wrDevCommons},
    {"WrDevChannels", &ProfileRecord::wrDevChannels},
    {"WrDevSound", &ProfileRecord::wrDevSound},
    {"WrDevScreen", &ProfileRecord::wrDevScreen},
    {"WrDevModbus", &ProfileRecord::wrDevModbus},
};

using enum QuantityId;

struct DeviceKey {
    std::string_view key;
    int DeviceProfile::*field;
    QuantityId quantity;
};
// The quantity decides which texts a key accepts; both brightness keys share one. SensorsCount is
// read and checked here but has no row in DeviceProfileWords, so BuildWriteSet does not put it in
// the block.
constexpr DeviceKey kDeviceKeys[] = {
    {"SensorsCount", &DeviceProfile::sensorsCount, kChannelCount},
    {"Autoc", &DeviceProfile::autoc, kSwitch},
    {"MeMode", &DeviceProfile::meMode, kSwitch},
    {"MePeriod", &DeviceProfile::mePeriod, kStandardPeriod},
    {"MePeriodLong", &DeviceProfile::mePeriodLong, kEconomyPeriod},
    {"StorePeriod", &DeviceProfile::storePeriod, kSavePeriod},
    {"AverLength", &DeviceProfile::averLength, kAveraging},
    {"Sound", &DeviceProfile::sound, kAlertBits},
    {"Sleep", &DeviceProfile::sleep, kSleepDelay},
    {"Brightness", &DeviceProfile::brightness, kBrightness},
    {"LopoBrightness", &DeviceProfile::lopoBrightness, kBrightness},
    {"ModbusAddr", &DeviceProfile::modbusAddr, kUnitAddress},
    {"ModbusRate", &DeviceProfile::modbusRate, kBaudRate},
    {"LowBattery", &DeviceProfile::lowBattery, kLowBattery},
    {"MaintenPeriod", &DeviceProfile::maintenPeriod, kMaintenancePeriod},
};

// A whole key of a sensor part: its quantity (none: the range index), and whether -1 asks
// for the range's own unit.
struct SensorWholeKey {
    std::string_view key;
    int SensorProfile::*field;
    std::optional<QuantityId> quantity;
    bool rangeOwn;
};
// KnownKey, SensorValue and TakeHeldKeys all go through this table, so a row added here is
// recognised, read and laid over a channel's values without further code.
constexpr SensorWholeKey kSensorWholeKeys[] = {
    {"CasIndex", &SensorProfile::casIndex, kAnalyte, false},
    {"RangeIndex", &SensorProfile::rangeIndex, std::nullopt, false},
    {"UtCode", &SensorProfile::utCode, kUnit, true},
    {"Enabled", &SensorProfile::enabled, kSwitch, false},
    {"Autoc", &SensorProfile::autoc, kSwitch, false},
    {"Fast", &SensorProfile::fast, kSwitch, false},
    {"PrintCode", &SensorProfile::printCode, kUnit, true},
};

// A fractional key: a limit (-1 the range's own) or a threshold (0 none, 1e9 the default;
// whether it lies within the range is seen once the range is known).
struct SensorFloatKey {
    std::string_view key;
    float SensorProfile::*field;
    std::optional<QuantityId> limit;
};
// Used by the same three methods as the whole keys. The limit's quantity also decides what an
// empty value means, see Fraction.
constexpr SensorFloatKey kSensorFloatKeys[] = {
    {"CH", &SensorProfile::ch, kUpperLimit},        {"CL", &SensorProfile::cl, kLowerLimit},
    {"ThUp1", &SensorProfile::thUp1, std::nullopt}, {"ThUp2", &SensorProfile::thUp2, std::nullopt},
    {"ThDn1", &SensorProfile::thDn1, std::nullopt}, {"ThDn2", &SensorProfile::thDn2, std::nullopt},
};
constexpr std::string_view kManufacturerKey = "Manufacturer";

std::string Text(StringId id) {
    return std::string(StringText(id));
}

// A valid UTF-8 text with a character beyond ASCII; a Windows-1251 text with Cyrillic letters
// is almost never one.
bool IsUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The high bits of the lead byte give the length: 0xD0 starts with 110 and takes 2 bytes,
        // while 0xBF, a continuation byte, matches nothing and gives 0. In Windows-1251 the
        // letters 0xCF 0xF0 look like a 2-byte start, but the second byte does not begin with 10,
        // so the text fails below.
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        // A character cut off by the end of the text fails here, which also keeps the loop below
        // inside the bytes.
        if (length == 0 || i + length > bytes.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0U) != 0x80U) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

bool BeyondAscii(std::string_view bytes) {
    // Where char is signed, bytes beyond ASCII are negative, and without the cast none of them
    // would compare as 0x80 or more.
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The section names of the record, in their own spelling.
std::optional<std::string> KnownSection(std::string_view name) {
    // The spelling returned matters: the rest of the reader compares section names exactly and
    // uses them as coverage keys, so "[device]" has to become "Device" here.
    for (const std::string_view known : {kProfileSection, kDeviceSection}) {
        if (EqualIgnoringCase(name, known)) {
            return std::string(known);
        }
    }
    for (int channel = 0; channel < kProfileChannels; ++channel) {
        const std::string known = SensorSectionName(channel);
        if (EqualIgnoringCase(name, known)) {
            return known;
        }
    }
    return std::nullopt;
}

// Expects the spelling KnownSection returns; -1 means the section is not a channel's.
int ChannelOf(std::string_view section) {
    for (int channel = 0; channel < kProfileChannels; ++channel) {
        if (section == SensorSectionName(channel)) {
            return channel;
        }
    }
    return -1;
}

// Serves one text only: the state is not reset, and Read moves the result out at the end.
class Reader {
public:
    ProfileFile Read(std::string_view bytes) {
        // Set before anything is parsed, so a text that is empty or full of faults still counts as
        // read.
        file_.read = true;
        const std::string text = Decoded(bytes);
        int line = 0;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            // A last line without a line feed runs to the end of the text; start then passes the
            // size and ends the loop.
            end = end == std::string::npos ? text.size() : end;
            Line(++line, TrimBlanks(std::string_view(text).substr(start, end - start)));
            start = end + 1;
        }
        // Must come before the part checks: they work out units and limits from the analyte's
        // range, and a range index the file leaves out is filled in only here.
        ResolveRanges();
        for (int channel = 0; channel < kProfileChannels; ++channel) {
            PartFaults(channel);
        }
        std::stable_sort(
            file_.faults.begin(), file_.faults.end(),
            [](const ProfileFault& a, const ProfileFault& b) { return a.line < b.line; });
        return std::move(file_);
    }

private:
    std::string Decoded(std::string_view bytes) {
        if (bytes.starts_with(kUtf8Mark)) {
            bytes.remove_prefix(kUtf8Mark.size());
            if (!IsUtf8(bytes)) {
                Fault(0, {}, {}, Text(StringId::kProfileFaultEncoding));
                return Cp1251ToUtf8(Utf8ToCp1251(bytes));  // what can be read, for the rest
            }
            return std::string(bytes);
        }
        // Without the mark, UTF-8 is taken only when there is a byte beyond ASCII and the whole
        // text is valid; one bad sequence makes all of it Windows-1251.
        return BeyondAscii(bytes) && IsUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
    }

    // The fault is stamped with the current section_, so code that runs after the lines are read
    // has to set section_ before calling this. With a key, the text opens with "KEY=VALUE: ".
    void Fault(int line, std::string_view key, std::string_view value, std::string text) {
        std::string said = std::move(text);
        if (!key.empty()) {
            said = std::string(key) + "=" + std::string(value) + ": " + said;
        }
        file_.faults.push_back({line, section_, std::string(key), std::move(said)});
    }

    void Line(int line, std::string_view text) {
        if (text.empty() || text.front() == ';' || text.front() == '#') {
            return;
        }
        // A lone "[" cannot match both ends, so the length below does not go under zero. "[Device"
        // without its bracket falls through and is reported as an unreadable line.
        if (text.front() == '[' && text.back() == ']') {
            Section(line, TrimBlanks(text.substr(1, text.size() - 2)));
            return;
        }
        const size_t equals = text.find('=');
        // A line such as "=5" has no key and is as unreadable as one without "=".
        if (equals == std::string_view::npos || equals == 0) {
            Fault(line, {}, {},
                  Text(StringId::kProfileFaultUnreadableLine) + ": " + std::string(text));
            return;
        }
        const std::string_view key = TrimBlanks(text.substr(0, equals));
        const std::string_view value = TrimBlanks(text.substr(equals + 1));
        // Keys before the first section are faults one by one. Keys of an unknown or repeated
        // section are passed over in silence, since the section's own line has already been
        // reported.
        if (!inSection_) {
            Fault(line, key, value, Text(StringId::kProfileFaultKeyOutsideSection));
        } else if (known_) {
            Key(line, key, value);
        }
    }

    void Section(int line, std::string_view name) {
        inSection_ = true;
        const auto known = KnownSection(name);
        // An unknown section keeps the file's spelling, so that its fault shows the name as it was
        // typed.
        section_ = known.value_or(std::string(name));
        known_ = known.has_value();
        if (!known_) {
            Fault(line, {}, {}, Text(StringId::kProfileFaultUnknownSection));
            return;
        }
        const auto seen = sectionLines_.find(section_);
        if (seen != sectionLines_.end()) {
            Fault(line, {}, {},
                  FillText(StringId::kProfileFaultRepeatedSection,
                           {static_cast<uint32_t>(seen->second)}));
            known_ = false;  // its keys would stand beside the first one's
            return;
        }
        sectionLines_.emplace(section_, line);
        // The empty key stands for the section itself, which is what HasSection asks for; a
        // section without keys is therefore still held.
        file_.held.Add(section_, {}, line);
    }

    void Key(int line, std::string_view key, std::string_view value) {
        const std::optional<std::string> name = KnownKey(key);
        if (!name) {
            Fault(line, key, value, Text(StringId::kProfileFaultUnknownKey));
            return;
        }
        // Lines count from 1, so 0 means the key is not held yet. Only accepted values are held:
        // after a refused "Sleep" a second "Sleep" is read as the first one, not reported as
        // repeated.
        const int first = file_.held.LineOf(section_, *name);
        if (first != 0) {
            Fault(line, key, value,
                  FillText(StringId::kProfileFaultRepeatedKey, {static_cast<uint32_t>(first)}));
            return;
        }
        if (Value(line, *name, value)) {
            file_.held.Add(section_, *name, line);
        }
    }

    // The key in its own spelling, when the section has it.
    std::optional<std::string> KnownKey(std::string_view key) const {
        // Only the current section's names are offered, so a key of "Device" inside a sensor
        // section is unknown there. "Autoc" belongs to both and is settled by the section.
        std::vector<std::string_view> names;
        if (section_ == kProfileSection) {
            for (const FlagKey& k : kFlagKeys) {
                names.push_back(k.key);
            }
        } else if (section_ == kDeviceSection) {
            for (const DeviceKey& k : kDeviceKeys) {
                names.push_back(k.key);
            }
        } else {
            for (const SensorWholeKey& k : kSensorWholeKeys) {
                names.push_back(k.key);
            }
            for (const SensorFloatKey& k : kSensorFloatKeys) {
                names.push_back(k.key);
            }
            names.push_back(kManufacturerKey);
        }
        for (const std::string_view name : names) {
            if (EqualIgnoringCase(key, name)) {
                return std::string(name);
            }
        }
        return std::nullopt;
    }

    // Stores the value when it is right for its key; a fault otherwise.
    bool Value(int line, const std::string& key, std::string_view value) {
        if (section_ == kProfileSection) {
            for (const FlagKey& k : kFlagKeys) {
                if (key == k.key) {
                    const auto v = Whole(line, key, value, FixedQuantity(kSwitch), false);
                    // A refused value leaves the flag true, but the false returned keeps the key
                    // out of the held ones.
                    file_.record.*k.field = v.value_or(1) != 0;
                    return v.has_value();
                }
            }
        }
        if (section_ == kDeviceSection) {
            for (const DeviceKey& k : kDeviceKeys) {
                if (key == k.key) {
                    const auto v = Whole(line, key, value, FixedQuantity(k.quantity), false);
                    // A refused value leaves the field as it was, here and in the sensor part.
                    file_.record.device.*k.field = v.value_or(file_.record.device.*k.field);
                    return v.has_value();
                }
            }
        }
        return SensorValue(line, key, value);
    }

    bool SensorValue(int line, const std::string& key, std::string_view value) {
        // The channel cannot be -1 here: keys are read only in known sections, and Value has
        // already dealt with "Profile" and "Device".
        SensorProfile& sensor = file_.record.sensors[static_cast<size_t>(ChannelOf(section_))];
        if (key == kManufacturerKey) {
            if (!ManufacturerSendable(value)) {
                Fault(line, key, value, Text(StringId::kProfileFaultManufacturer));
                return false;
            }
            sensor.manufacturer = std::string(value);
            return true;
        }
        for (const SensorWholeKey& k : kSensorWholeKeys) {
            if (key == k.key) {
                // The analyte may stand further down in the file, so the index is held only to the
                // widest table here; ResolveRanges compares it with the analyte's own ranges.
                const Quantity quantity =
                    k.quantity ? FixedQuantity(*k.quantity) : RangeIndexQuantity(kMaxRanges);
                const auto v = Whole(line, key, value, quantity, k.rangeOwn);
                sensor.*k.field = v.value_or(sensor.*k.field);
                return v.has_value();
            }
        }
        for (const SensorFloatKey& k : kSensorFloatKeys) {
            if (key == k.key) {
                const auto v = Fraction(line, key, value, k.limit);
                sensor.*k.field = v.value_or(sensor.*k.field);
                return v.has_value();
            }
        }
        return false;
    }

    std::optional<int> Whole(int line, std::string_view key, std::string_view value,
                             const Quantity& quantity, bool rangeOwn) {
        // Tested before the quantity, so that -1 passes for UtCode and PrintCode whatever bounds
        // the unit has. For other keys -1 goes to the quantity check like any number.
        if (rangeOwn && TypedNumber(value, NumberKind::kWhole) == kUnitOfRange) {
            return kUnitOfRange;
        }
        const QuantityCheck check = CheckQuantityText(quantity, value);
        if (!check) {
            Fault(line, key, value, check.refusal);
            return std::nullopt;
        }
        return static_cast<int>(*check.value);
    }

    // A limit is -1 (the range's own) or within its quantity; a threshold is 0 (none), 1e8 or
    // more (the analyte's default) or a positive value. An empty value asks for the range's
    // limit or the default threshold.
    std::optional<float> Fraction(int line, std::string_view key, std::string_view value,
                                  const std::optional<QuantityId>& limit) {
        if (value.empty()) {
            // "CH=" gives -1 and "ThUp1=" gives 1e9. Both count as accepted, so the key is held
            // and replaces what a channel has.
            return limit ? kOwnValue : kDefaultThreshold;
        }
        if (limit && TypedNumber(value, NumberKind::kFraction) == kOwnValue) {
            return kOwnValue;
        }
        // A threshold is checked only against 0 to 1e9 at this point; SensorPartFaults places it
        // between the limits once those are known.
        const QuantityCheck check = CheckQuantityText(
            limit ? FixedQuantity(*limit) : ThresholdQuantity(0, kDefaultThreshold), value);
        if (!check) {
            Fault(line, key, value, check.refusal);
            return std::nullopt;
        }
        return static_cast<float>(*check.value);
    }

    // A range needs its analyte; an analyte without a range takes the range the page takes
    // when the analyte is chosen, and so does a range the analyte does not have.
    void ResolveRanges() {
        for (int channel = 0; channel < kProfileChannels; ++channel) {
            const std::string section = SensorSectionName(channel);
            SensorProfile& sensor = file_.record.sensors[static_cast<size_t>(channel)];
            // The analyte's index is used without a check, relying on the quantity check that
            // CasIndex passed when it was read.
            const int ranges = AnalyteTable[static_cast<size_t>(sensor.casIndex)].rangeCount;
            const int rangeLine = file_.held.LineOf(section, "RangeIndex");
            // Fault takes its section from here; without this, range faults would carry the name
            // of the last section in the file.
            section_ = section;
            if (!file_.held.Has(section, "CasIndex")) {
                if (rangeLine != 0) {
                    Fault(rangeLine, "RangeIndex", std::to_string(sensor.rangeIndex),
                          Text(StringId::kProfileFaultRangeWithoutAnalyte));
                }
                // Without an analyte there is no table to choose a range from, so the index stays
                // as it is.
                continue;
            }
            if (rangeLine == 0) {
                // An analyte with 3 ranges gets index 1, its second; one with a single range gets
                // 0.
                sensor.rangeIndex = ranges > 1 ? 1 : 0;
            } else if (sensor.rangeIndex >= ranges) {
                Fault(rangeLine, "RangeIndex", std::to_string(sensor.rangeIndex),
                      AllowedText(RangeIndexQuantity(ranges)));
            }
        }
    }

    // With its analyte held, a sensor part is checked whole; without, its analyte is the one
    // the instrument holds and only limits given both can be compared here.
    void PartFaults(int channel) {
        const std::string section = SensorSectionName(channel);
        const SensorProfile& sensor = file_.record.sensors[static_cast<size_t>(channel)];
        std::vector<ProfileFault> faults;
        if (file_.held.Has(section, "CasIndex")) {
            // SensorPartFaults builds its own list with sections and lines filled in, so these
            // faults do not go through Fault.
            faults = SensorPartFaults(file_.record, channel, file_.held);
        } else if (file_.held.Has(section, "CL") && file_.held.Has(section, "CH") &&
                   sensor.cl != kOwnValue && sensor.ch != kOwnValue) {
            // The limit -1 was ruled out above because it means the range's own value, which
            // cannot be known without the analyte. What is left are two plain numbers, and the
            // given CH sets the bounds for CL.
            const QuantityCheck check =
                CheckQuantityFloat(LowerLimitQuantity(sensor.ch), sensor.cl);
            if (!check) {
                faults.push_back(
                    {file_.held.LineOf(section, "CL"), section, "CL", "CL: " + check.refusal});
            }
        }
        file_.faults.insert(file_.faults.end(), faults.begin(), faults.end());
    }

    ProfileFile file_;
    std::string section_;
    bool inSection_ = false;
    // True only inside a known section seen for the first time; it decides whether keys are read.
    bool known_ = false;
    // The line of each known section's first heading, quoted in the fault when it is repeated.
    std::map<std::string, int> sectionLines_;
};

// The position is the index passed to Threshold, so a name moved here would put a fault on the
// wrong key.
constexpr std::string_view kThresholdKeys[kThresholds] = {"ThUp1", "ThUp2", "ThDn1", "ThDn2"};

}  // namespace

// Has answers yes for every key of such a coverage, but LineOf still gives 0, since no lines are
// stored.
ProfileCoverage ProfileCoverage::Whole() {
    ProfileCoverage whole;
    whole.whole_ = true;
    return whole;
}

void ProfileCoverage::Add(std::string_view section, std::string_view key, int line) {
    // emplace keeps the first line when a key is added twice. The key "Sleep" of "Device" is
    // stored as "Device/Sleep", and the section itself as "Device/".
    lines_.emplace(std::string(section) + "/" + std::string(key), line);
}

bool ProfileCoverage::Has(std::string_view section, std::string_view key) const {
    return whole_ || lines_.contains(std::string(section) + "/" + std::string(key));
}

bool ProfileCoverage::HasSection(std::string_view section) const {
    return Has(section, {});
}

int ProfileCoverage::LineOf(std::string_view section, std::string_view key) const {
    const auto found = lines_.find(std::string(section) + "/" + std::string(key));
    return found != lines_.end() ? found->second : 0;
}

// Channels count from 0 in the file too: channel 3 is "ProfileSensor_3".
std::string SensorSectionName(int channel) {
    return "ProfileSensor_" + std::to_string(channel);
}

ProfileFile ReadProfileFile(const std::filesystem::path& path) {
    std::error_code ec;
    // Binary mode hands over the bytes unchanged, which the choice of encoding depends on.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // The file type is asked as well, since on some platforms a directory can be opened as a
    // stream. An empty file sets the fail bit on content, not on in, so it goes on and is parsed
    // as an empty text.
    if (!in || !std::filesystem::is_regular_file(path, ec)) {
        return {};
    }
    return ParseProfileFile(content.str());
}

ProfileFile ParseProfileFile(std::string_view bytes) {
    return Reader().Read(bytes);
}

std::vector<ProfileFault> SensorPartFaults(const ProfileRecord& profile, int channel,
                                           const ProfileCoverage& held) {
    const std::string section = SensorSectionName(channel);
    const SensorProfile& sensor = profile.sensors[static_cast<size_t>(channel)];
    const bool analyte = held.Has(section, "CasIndex");
    // With the analyte held, the file decides the channel's whole range and each value is checked.
    // Without it only held keys are, so a value the channel already had is not reported as a fault
    // of the file.
    const auto decides = [&](std::string_view key) { return analyte || held.Has(section, key); };
    // A fault stands on its key's line, or on the analyte's when the range decided it.
    std::vector<ProfileFault> faults;
    const auto fault = [&](std::string_view key, std::string text) {
        const int line = held.LineOf(section, key);
        faults.push_back({line != 0 ? line : held.LineOf(section, "CasIndex"), section,
                          std::string(key), std::string(key) + ": " + std::move(text)});
    };
    const int code = AnalyteOf(sensor);
    if (decides("UtCode") && !IsUnitAllowed(code, UnitCode(sensor))) {
        fault("UtCode", Text(StringId::kProfileFaultUnit));
    }
    if (decides("PrintCode") && !IsUnitAllowed(code, DisplayUnitCode(sensor))) {
        fault("PrintCode", Text(StringId::kProfileFaultDisplayUnit));
    }
    const float low = LowLimit(sensor);
    const float high = HighLimit(sensor);
    // Either limit alone is enough to check the pair, since the other one then comes from the
    // range or from the channel and may not fit it.
    if (decides("CL") || decides("CH")) {
        const QuantityCheck check = CheckQuantityFloat(LowerLimitQuantity(high), low);
        if (!check) {
            // The fault goes to CL when the file gives it; otherwise it goes to CH, which is then
            // the one that was given or stands for the range.
            fault(held.Has(section, "CL") ? "CL" : "CH", check.refusal);
            return faults;  // thresholds cannot be placed between limits that are wrong
        }
    }
    for (int index = 0; index < kThresholds; ++index) {
        const std::string_view key = kThresholdKeys[index];
        const float value = Threshold(sensor, index);
        // A threshold of 0 means none and has no place between the limits to check.
        if (!decides(key) || value <= 0) {
            continue;
        }
        const QuantityCheck check = CheckQuantityFloat(ThresholdQuantity(low, high), value);
        if (!check) {
            fault(key, Text(StringId::kProfileFaultThreshold) + ". " + check.refusal);
        }
    }
    return faults;
}

// Lays the file's values over base key by key; what the file does not hold stays as base had it.
// With a whole coverage every field in the two tables and the manufacturer are replaced. The
// values are not checked together here, and a mix of both sources can break a rule neither broke
// alone, which SensorPartFaults can show on the result.
void TakeHeldKeys(SensorProfile& base, const SensorProfile& file, const ProfileCoverage& held,
                  int channel) {
    const std::string section = SensorSectionName(channel);
    for (const SensorWholeKey& k : kSensorWholeKeys) {
        base.*k.field = held.Has(section, k.key) ? file.*k.field : base.*k.field;
    }
    for (const SensorFloatKey& k : kSensorFloatKeys) {
        base.*k.field = held.Has(section, k.key) ? file.*k.field : base.*k.field;
    }
    if (held.Has(section, kManufacturerKey)) {
        base.manufacturer = file.manufacturer;
    }
}

std::string FaultText(const ProfileFault& fault) {
    std::string text;
    if (fault.line > 0) {
        text = FillText(StringId::kProfileFaultLine, {static_cast<uint32_t>(fault.line)}) + ", ";
    }
    if (!fault.section.empty()) {
        text += "[" + fault.section + "] ";
    }
    return text + fault.text;
}

}  // namespace commissioning
