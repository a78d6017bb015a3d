#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "config/settings_store.h"
#include "domain/whole_file.h"

// An INI file as a settings store: Windows-1251 on disk, UTF-8 inside, "key=value" lines
// without blanks and CR LF line ends as Windows INI writers produce them. Writing a key that
// exists replaces its value in place; other keys, sections and comments are kept in order.
// Integers are read as Windows INI readers do: the leading decimal number, 0 if there is none.
class IniFileStore : public ISettingsStore {
public:
    enum class LoadResult { kLoaded, kMissing, kUnreadable };

    IniFileStore();
    ~IniFileStore() override;
    IniFileStore(const IniFileStore&) = delete;
    IniFileStore& operator=(const IniFileStore&) = delete;

    // Replaces the content; a file that cannot be read leaves the store empty.
    LoadResult Load(const std::filesystem::path& path);
    void Parse(std::string_view cp1251Bytes);
    std::string Serialize() const;
    WholeFileResult Save(const std::filesystem::path& path, WholeFileOptions options = {}) const;

    int ReadInt(std::string_view section, std::string_view key, int fallback) const override;
    void WriteInt(std::string_view section, std::string_view key, int value) override;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const override;
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
