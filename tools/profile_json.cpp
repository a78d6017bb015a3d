/*
 * Turns a profile into JSON and prints the faults of a profile file. WriteProfile does not know
 * the profile's layout: it lets SaveProfile write into a RecordingStore, which keeps sections and
 * entries in memory, and then walks these to build the object. A change in what SaveProfile writes
 * therefore reaches the JSON without an edit here.
 */
#include "tools/profile_json.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace {

// Collects what saving a profile writes, in order, so that the JSON follows the file's own
// sections, keys and value formats.
class RecordingStore : public ISettingsStore {
public:
    using Value = std::variant<int, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    // Reads answer with the fallback, as a store holding nothing would; values recorded earlier
    // are not given back.
    int ReadInt(std::string_view, std::string_view, int fallback) const override {
        return fallback;
    }
    std::string ReadString(std::string_view, std::string_view,
                           std::string_view fallback) const override {
        return std::string(fallback);
    }
    void WriteInt(std::string_view section, std::string_view key, int value) override {
        Add(section, key, value);
    }
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override {
        Add(section, key, std::string(value));
    }

    const std::vector<Section>& Sections() const { return sections_; }

private:
    // A section written to again joins its first entry list, so sections stand in the order of
    // their first write. Keys are not compared: the same key written twice gives two entries.
    void Add(std::string_view section, std::string_view key, Value value) {
        auto found = std::ranges::find(sections_, section, &Section::name);
        if (found == sections_.end()) {
            // Inserting may move the vector's elements, so the iterator is taken anew from insert.
            found = sections_.insert(found, {std::string(section), {}});
        }
        found->entries.push_back({std::string(key), std::move(value)});
    }

    std::vector<Section> sections_;
};

}  // namespace

void WriteProfile(JsonWriter& json, const ProfileRecord& profile) {
    constexpr int kEveryChannel[kProfileChannels] = {0, 1, 2, 3, 4, 5, 6, 7};
    WriteProfile(json, profile, kEveryChannel);
}

void WriteProfile(JsonWriter& json, const ProfileRecord& profile, std::span<const int> channels) {
    RecordingStore store;
    SaveProfile(store, profile, channels);
    json.BeginObject();
    for (const auto& section : store.Sections()) {
        json.Key(section.name).BeginObject();
        for (const auto& entry : section.entries) {
            json.Key(entry.key);
            // The type used for writing decides the form: WriteInt of 5 gives 5, WriteString of
            // "5" gives "5" in quotes.
            if (const int* number = std::get_if<int>(&entry.value)) {
                json.Number(int64_t{*number});
            } else {
                json.String(std::get<std::string>(entry.value));
            }
        }
        json.EndObject();
    }
    json.EndObject();
}

void WriteProfileFaults(JsonWriter& json, const std::vector<commissioning::ProfileFault>& faults) {
    json.BeginArray();
    for (const commissioning::ProfileFault& fault : faults) {
        json.BeginObject()
            .Field("line", fault.line)
            .Field("section", fault.section)
            .Field("key", fault.key)
            .Field("text", fault.text)
            .EndObject();
    }
    json.EndArray();
}

void PrintProfileFaults(const std::string& file,
                        const std::vector<commissioning::ProfileFault>& faults, std::ostream& err) {
    for (const commissioning::ProfileFault& fault : faults) {
        err << file << ':';
        // A fault without a positive line number leaves that part out: "a.ini:12: [Main] text"
        // becomes "a.ini: [Main] text".
        if (fault.line > 0) {
            err << fault.line << ':';
        }
        err << ' ' << (fault.section.empty() ? "" : "[" + fault.section + "] ") << fault.text
            << '\n';
    }
}
