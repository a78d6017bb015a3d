#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/profile.h"

// A profile file read strictly, as the parameter pages and the client load it: every line is
// a section, a key=value or a comment; every key is one the record has, given once, with a
// value of its kind within what it may be. A file that breaks any of this is refused whole,
// with every fault named by its line, so that no mistyped value ever becomes a setting.
//
// Files are Windows-1251 as the tool writes them; one that starts with a UTF-8 byte-order
// mark, or whose bytes are valid UTF-8 with letters beyond ASCII, is read as UTF-8, which is
// what editors on this system write.
namespace commissioning {

struct ProfileFault {
    int line = 0;  // 0: the file as a whole
    std::string section;
    std::string key;
    std::string text;  // what is wrong, in words
};

// The keys a profile holds, each with the line it stands on.
class ProfileCoverage {
public:
    // Every key of the record, as a record kept whole holds them.
    static ProfileCoverage Whole();

    void Add(std::string_view section, std::string_view key, int line);
    bool Has(std::string_view section, std::string_view key) const;
    bool HasSection(std::string_view section) const;
    // The key's line, 0 when it is not held or the record is whole.
    int LineOf(std::string_view section, std::string_view key) const;

private:
    bool whole_ = false;
    std::map<std::string, int, std::less<>> lines_;  // "Section/Key"
};

struct ProfileFile {
    bool read = false;     // the file was there and could be read
    ProfileRecord record;  // the keys held, the loader's defaults for the others
    ProfileCoverage held;
    std::vector<ProfileFault> faults;
};

ProfileFile ReadProfileFile(const std::filesystem::path& path);
ProfileFile ParseProfileFile(std::string_view bytes);

// The section of a channel's sensor part, "ProfileSensor_%d".
std::string SensorSectionName(int channel);

// The faults of a channel's sensor part that only its analyte and range can show: units the
// analyte has no use for, a lower limit not below the upper one, a threshold outside the
// limits. Only what the keys held decide is checked; a key held naming the analyte decides
// every value that follows from its range.
std::vector<ProfileFault> SensorPartFaults(const ProfileRecord& profile, int channel,
                                           const ProfileCoverage& held);

// The keys of a channel's sensor part held in the file, taken over base: what applying a
// sensor part that is not whole leaves of a sensor part as the instrument holds it.
void TakeHeldKeys(SensorProfile& base, const SensorProfile& file, const ProfileCoverage& held,
                  int channel);

// "строка 5, [Device] Sleep=11: вне допустимого (0..10)".
std::string FaultText(const ProfileFault& fault);

}  // namespace commissioning
