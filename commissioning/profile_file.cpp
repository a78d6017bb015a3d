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
constexpr size_t kLimitDecimals = 1;       // the sensor keeps its limits with one decimal

// The whole numbers a key may hold: an interval, or only the values listed in it.
struct Allowed {
    int low = 0;
    int high = 0;
    std::span<const int> among{};

    bool Holds(int v) const {
        return among.empty() ? v >= low && v <= high
                             : std::find(among.begin(), among.end(), v) != among.end();
    }
    std::string Text() const {
        if (among.empty()) {
            return std::to_string(low) + ".." + std::to_string(high);
        }
        std::string text;
        for (const int v : among) {
            text += (text.empty() ? "" : ", ") + std::to_string(v);
        }
        return text;
    }
};

constexpr Allowed kFlag{0, 1};
constexpr int kPeriods[] = {1, 2, 5, 10, 15, 20, 30};
constexpr int kLongPeriods[] = {10, 20, 30, 45, 60};
constexpr int kStorePeriods[] = {15, 30, 45, 60};
constexpr int kAveraging[] = {10, 15, 20, 25, 30};
constexpr int kRates[] = {9600, 19200, 38400, 115200};
constexpr int kLongestMaintenance = 3650;  // days: ten years
constexpr int kUnitOfRange = -1;
constexpr int kLastUnit = kUnitCount - 2;  // without the fallback entry

struct FlagKey {
    std::string_view key;
    bool ProfileRecord::*field;
};
constexpr FlagKey kFlagKeys[] = {
    {"WrSensor", &ProfileRecord::wrSensor},
    {"WrModbus", &ProfileRecord::wrModbus},
    {"WrDevCommons", &ProfileRecord::wrDevCommons},
    {"WrDevChannels", &ProfileRecord::wrDevChannels},
    {"WrDevSound", &ProfileRecord::wrDevSound},
    {"WrDevScreen", &ProfileRecord::wrDevScreen},
    {"WrDevModbus", &ProfileRecord::wrDevModbus},
};

struct DeviceKey {
    std::string_view key;
    int DeviceProfile::*field;
    Allowed allowed;
};
constexpr DeviceKey kDeviceKeys[] = {
    {"SensorsCount", &DeviceProfile::sensorsCount, {0, kProfileChannels}},
    {"Autoc", &DeviceProfile::autoc, kFlag},
    {"MeMode", &DeviceProfile::meMode, kFlag},
    {"MePeriod", &DeviceProfile::mePeriod, {0, 0, kPeriods}},
    {"MePeriodLong", &DeviceProfile::mePeriodLong, {0, 0, kLongPeriods}},
    {"StorePeriod", &DeviceProfile::storePeriod, {0, 0, kStorePeriods}},
    {"AverLength", &DeviceProfile::averLength, {0, 0, kAveraging}},
    {"Sound", &DeviceProfile::sound, {0, 7}},
    {"Sleep", &DeviceProfile::sleep, {0, 10}},
    {"Brightness", &DeviceProfile::brightness, {0, 7}},
    {"LopoBrightness", &DeviceProfile::lopoBrightness, {0, 7}},
    {"ModbusAddr", &DeviceProfile::modbusAddr, {1, 247}},
    {"ModbusRate", &DeviceProfile::modbusRate, {0, 0, kRates}},
    {"LowBattery", &DeviceProfile::lowBattery, {1, 100}},
    {"MaintenPeriod", &DeviceProfile::maintenPeriod, {1, kLongestMaintenance}},
};

struct SensorWholeKey {
    std::string_view key;
    int SensorProfile::*field;
    Allowed allowed;
};
constexpr SensorWholeKey kSensorWholeKeys[] = {
    {"CasIndex", &SensorProfile::casIndex, {0, kAnalyteCount - 1}},
    {"RangeIndex", &SensorProfile::rangeIndex, {0, kMaxRanges - 1}},
    {"UtCode", &SensorProfile::utCode, {kUnitOfRange, kLastUnit}},
    {"Enabled", &SensorProfile::enabled, kFlag},
    {"Autoc", &SensorProfile::autoc, kFlag},
    {"Fast", &SensorProfile::fast, kFlag},
    {"PrintCode", &SensorProfile::printCode, {kUnitOfRange, kLastUnit}},
};

// A fractional key: a limit (-1 the range's own) or a threshold (0 none, 1e9 the default).
struct SensorFloatKey {
    std::string_view key;
    float SensorProfile::*field;
    bool limit;
};
constexpr SensorFloatKey kSensorFloatKeys[] = {
    {"CH", &SensorProfile::ch, true},        {"CL", &SensorProfile::cl, true},
    {"ThUp1", &SensorProfile::thUp1, false}, {"ThUp2", &SensorProfile::thUp2, false},
    {"ThDn1", &SensorProfile::thDn1, false}, {"ThDn2", &SensorProfile::thDn2, false},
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
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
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
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The section names of the record, in their own spelling.
std::optional<std::string> KnownSection(std::string_view name) {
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

int ChannelOf(std::string_view section) {
    for (int channel = 0; channel < kProfileChannels; ++channel) {
        if (section == SensorSectionName(channel)) {
            return channel;
        }
    }
    return -1;
}

// The digits after the decimal point that carry a value: "12.300000" has one.
size_t Decimals(std::string_view number) {
    const size_t point = number.find('.');
    if (point == std::string_view::npos) {
        return 0;
    }
    const size_t last = number.find_last_not_of('0');
    return last > point ? last - point : 0;
}

class Reader {
public:
    ProfileFile Read(std::string_view bytes) {
        file_.read = true;
        const std::string text = Decoded(bytes);
        int line = 0;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            end = end == std::string::npos ? text.size() : end;
            Line(++line, TrimBlanks(std::string_view(text).substr(start, end - start)));
            start = end + 1;
        }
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
        return BeyondAscii(bytes) && IsUtf8(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
    }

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
        if (text.front() == '[' && text.back() == ']') {
            Section(line, TrimBlanks(text.substr(1, text.size() - 2)));
            return;
        }
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            Fault(line, {}, {},
                  Text(StringId::kProfileFaultUnreadableLine) + ": " + std::string(text));
            return;
        }
        const std::string_view key = TrimBlanks(text.substr(0, equals));
        const std::string_view value = TrimBlanks(text.substr(equals + 1));
        if (!inSection_) {
            Fault(line, key, value, Text(StringId::kProfileFaultKeyOutsideSection));
        } else if (known_) {
            Key(line, key, value);
        }
    }

    void Section(int line, std::string_view name) {
        inSection_ = true;
        const auto known = KnownSection(name);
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
        file_.held.Add(section_, {}, line);
    }

    void Key(int line, std::string_view key, std::string_view value) {
        const std::optional<std::string> name = KnownKey(key);
        if (!name) {
            Fault(line, key, value, Text(StringId::kProfileFaultUnknownKey));
            return;
        }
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
                    const auto v = Whole(line, key, value, kFlag);
                    file_.record.*k.field = v.value_or(1) != 0;
                    return v.has_value();
                }
            }
        }
        if (section_ == kDeviceSection) {
            for (const DeviceKey& k : kDeviceKeys) {
                if (key == k.key) {
                    const auto v = Whole(line, key, value, k.allowed);
                    file_.record.device.*k.field = v.value_or(file_.record.device.*k.field);
                    return v.has_value();
                }
            }
        }
        return SensorValue(line, key, value);
    }

    bool SensorValue(int line, const std::string& key, std::string_view value) {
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
                const auto v = Whole(line, key, value, k.allowed);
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
                             const Allowed& allowed) {
        const auto number = TypedNumber(value, NumberKind::kWhole);
        if (!number) {
            Fault(line, key, value, Text(StringId::kProfileFaultNotWhole));
            return std::nullopt;
        }
        if (std::fabs(*number) > INT32_MAX || !allowed.Holds(static_cast<int>(*number))) {
            Fault(line, key, value,
                  Text(StringId::kProfileFaultOutside) + " (" + allowed.Text() + ")");
            return std::nullopt;
        }
        return static_cast<int>(*number);
    }

    // A limit is -1 (the range's own) or a value from 0 with at most one decimal; a threshold
    // is 0 (none), 1e8 or more (the analyte's default) or a positive value. An empty value
    // asks for the range's limit or the default threshold.
    std::optional<float> Fraction(int line, std::string_view key, std::string_view value,
                                  bool limit) {
        if (value.empty()) {
            return limit ? kOwnValue : kDefaultThreshold;
        }
        const auto text = TypedNumberText(value, NumberKind::kFraction);
        const auto number = TypedNumber(value, NumberKind::kFraction);
        if (!text || !number || !std::isfinite(*number) ||
            std::fabs(*number) > std::numeric_limits<float>::max()) {
            Fault(line, key, value, Text(StringId::kProfileFaultNotANumber));
            return std::nullopt;
        }
        const bool own = limit && *number == kOwnValue;
        if (*number < 0 && !own) {
            Fault(
                line, key, value,
                Text(StringId::kProfileFaultOutside) + (limit ? " (-1, от 0)" : " (0, больше 0)"));
            return std::nullopt;
        }
        if (limit && !own && Decimals(*text) > kLimitDecimals) {
            Fault(line, key, value, Text(StringId::kProfileFaultDecimals));
            return std::nullopt;
        }
        return static_cast<float>(*number);
    }

    // A range needs its analyte; an analyte without a range takes the range the page takes
    // when the analyte is chosen, and so does a range the analyte does not have.
    void ResolveRanges() {
        for (int channel = 0; channel < kProfileChannels; ++channel) {
            const std::string section = SensorSectionName(channel);
            SensorProfile& sensor = file_.record.sensors[static_cast<size_t>(channel)];
            const int ranges = AnalyteTable[static_cast<size_t>(sensor.casIndex)].rangeCount;
            const int rangeLine = file_.held.LineOf(section, "RangeIndex");
            section_ = section;
            if (!file_.held.Has(section, "CasIndex")) {
                if (rangeLine != 0) {
                    Fault(rangeLine, "RangeIndex", std::to_string(sensor.rangeIndex),
                          Text(StringId::kProfileFaultRangeWithoutAnalyte));
                }
                continue;
            }
            if (rangeLine == 0) {
                sensor.rangeIndex = ranges > 1 ? 1 : 0;
            } else if (sensor.rangeIndex >= ranges) {
                Fault(rangeLine, "RangeIndex", std::to_string(sensor.rangeIndex),
                      Text(StringId::kProfileFaultOutside) + " (0.." + std::to_string(ranges - 1) +
                          ")");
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
            faults = SensorPartFaults(file_.record, channel, file_.held);
        } else if (file_.held.Has(section, "CL") && file_.held.Has(section, "CH") &&
                   sensor.cl != kOwnValue && sensor.ch != kOwnValue && !(sensor.cl < sensor.ch)) {
            faults.push_back({file_.held.LineOf(section, "CL"), section, "CL",
                              "CL: " + Text(StringId::kProfileFaultLimits)});
        }
        file_.faults.insert(file_.faults.end(), faults.begin(), faults.end());
    }

    ProfileFile file_;
    std::string section_;
    bool inSection_ = false;
    bool known_ = false;
    std::map<std::string, int> sectionLines_;
};

constexpr std::string_view kThresholdKeys[kThresholds] = {"ThUp1", "ThUp2", "ThDn1", "ThDn2"};

}  // namespace

ProfileCoverage ProfileCoverage::Whole() {
    ProfileCoverage whole;
    whole.whole_ = true;
    return whole;
}

void ProfileCoverage::Add(std::string_view section, std::string_view key, int line) {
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

std::string SensorSectionName(int channel) {
    return "ProfileSensor_" + std::to_string(channel);
}

ProfileFile ReadProfileFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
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
    if ((decides("CL") || decides("CH")) && !(low < high)) {
        fault(held.Has(section, "CL") ? "CL" : "CH", Text(StringId::kProfileFaultLimits) + " (" +
                                                         FormatSignificant(low, 7) + ", " +
                                                         FormatSignificant(high, 7) + ")");
        return faults;  // thresholds cannot be placed between limits that are wrong
    }
    for (int index = 0; index < kThresholds; ++index) {
        const std::string_view key = kThresholdKeys[index];
        const float value = Threshold(sensor, index);
        if (decides(key) && value > 0 && (value < low || value > high)) {
            fault(key, Text(StringId::kProfileFaultThreshold) + " (" + FormatSignificant(low, 7) +
                           ".." + FormatSignificant(high, 7) + ")");
        }
    }
    return faults;
}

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
