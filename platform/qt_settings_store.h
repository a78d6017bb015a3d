#pragma once

#include <QSettings>
#include <QString>

#include "config/settings_store.h"

// The desktop's per-user settings store: an INI file in the user's configuration directory
// under the organisation "Tarvik" and the executable's base name. Integers are held as
// numbers; a value that is not one reads as the default, as a registry value of another type.
class QtSettingsStore : public ISettingsStore {
public:
    // Needs the QCoreApplication, whose executable names the file.
    QtSettingsStore();
    struct File {
        QString path;
    };
    explicit QtSettingsStore(const File& file);

    std::string FileName() const;
    void Sync();

    int ReadInt(std::string_view section, std::string_view key, int fallback) const override;
    void WriteInt(std::string_view section, std::string_view key, int value) override;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const override;
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;

private:
    QSettings settings_;
};
