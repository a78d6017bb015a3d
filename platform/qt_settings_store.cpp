/*
 * Keeps integers and texts in an INI file through QSettings, addressing each by section and key
 * joined with a slash. Reads give the caller's fallback when an entry is absent. Writes change
 * QSettings' own state first and reach the file on Sync, or when Qt flushes by itself.
 */
#include "platform/qt_settings_store.h"

#include "platform/utf8_text.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

constexpr char kOrganisation[] = "Tarvik";

QString KeyPath(std::string_view section, std::string_view key) {
    return Utf8(section) + QLatin1Char('/') + Utf8(key);
}

// Only the last suffix is dropped, so an executable named tool.v2.bin gives tool.v2.
QString ExecutableBaseName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(QSettings::IniFormat, QSettings::UserScope, Utf8(kOrganisation),
                ExecutableBaseName()) {}

QtSettingsStore::QtSettingsStore(const File& file) : settings_(file.path, QSettings::IniFormat) {}

std::string QtSettingsStore::FileName() const {
    return settings_.fileName().toStdString();
}

void QtSettingsStore::Sync() {
    settings_.sync();
}

int QtSettingsStore::ReadInt(std::string_view section, std::string_view key, int fallback) const {
    const QVariant value = settings_.value(KeyPath(section, key));
    bool ok = false;
    const int number = value.toInt(&ok);
    // A failed conversion also yields 0, so ok is what tells a stored 0 from text that is no
    // number.
    return value.isValid() && ok ? number : fallback;
}

void QtSettingsStore::WriteInt(std::string_view section, std::string_view key, int value) {
    settings_.setValue(KeyPath(section, key), value);
}

std::string QtSettingsStore::ReadString(std::string_view section, std::string_view key,
                                        std::string_view fallback) const {
    const QVariant value = settings_.value(KeyPath(section, key));
    // An entry that is present but empty comes back as empty text, not as the fallback.
    return value.isValid() ? value.toString().toStdString() : std::string(fallback);
}

void QtSettingsStore::WriteString(std::string_view section, std::string_view key,
                                  std::string_view value) {
    settings_.setValue(KeyPath(section, key), Utf8(value));
}
