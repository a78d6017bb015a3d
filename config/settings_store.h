#pragma once

#include <string>
#include <string_view>

// The per-user settings store: integers and strings by section and key. A missing key reads
// as the given default; writing never reports failure (no settings error reaches the user).
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;

    virtual int ReadInt(std::string_view section, std::string_view key, int fallback) const = 0;
    virtual void WriteInt(std::string_view section, std::string_view key, int value) = 0;
    virtual std::string ReadString(std::string_view section, std::string_view key,
                                   std::string_view fallback) const = 0;
    virtual void WriteString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
};
