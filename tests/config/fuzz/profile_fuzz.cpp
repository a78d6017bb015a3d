#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/ini_file_store.h"
#include "config/profile.h"

namespace {

std::string SavedText(std::string_view fileBytes) {
    IniFileStore ini;
    ini.Parse(fileBytes);
    const ProfileRecord loaded = LoadProfile(static_cast<const ISettingsStore&>(ini));
    IniFileStore saved;
    SaveProfile(static_cast<ISettingsStore&>(saved), loaded);
    return saved.Serialize();
}

}  // namespace

// Any bytes as a profile file: the loader takes them without crashing, and a file written
// from what it loaded reads back to the same file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string first =
        SavedText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (SavedText(first) != first) {
        __builtin_trap();
    }
    return 0;
}
