/*
 * Checks a settings store kept in an ini file: where the file lies, what a second store reads from
 * it, and how access codes are kept next to it. The reopening tests let the first store go out of
 * scope before they open the same path again. A test has its own temporary folder, which
 * disappears with the fixture.
 */
#include "platform/qt_settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "config/access_code_vault.h"
#include "config/settings.h"

namespace {

class QtSettingsStoreTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString File(const QString& name) const { return dir.filePath(name); }
};

TEST_F(QtSettingsStoreTest, UserStoreLivesUnderTheOrganisationAndExecutableName) {
    ASSERT_TRUE(dir.isValid());
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // Must precede the store, as it affects only settings objects made later. It also keeps the
    // test away from the user's real settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    {
        QtSettingsStore store;
        store.WriteInt("Connection", "Type", 1);
        // Writes pending values out, without which the file might not exist yet at the check
        // below.
        store.Sync();
        // The name follows the executable's path and loses only its last suffix, so "a.b.c" would
        // give "a.b.ini".
        const QString expected = dir.filePath(
            "Tarvik/" + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
            ".ini");
        EXPECT_EQ(QString::fromStdString(store.FileName()), expected);
        EXPECT_TRUE(QFileInfo::exists(expected));
    }
    QtSettingsStore reopened;
    // The default of -1 differs from the stored 1, so a value that was not found cannot pass.
    EXPECT_EQ(reopened.ReadInt("Connection", "Type", -1), 1);
}

TEST_F(QtSettingsStoreTest, ValuesSurviveReopeningTheFile) {
    {
        // The outer File is the store's own type, the inner one the fixture's helper that puts the
        // name into the temporary folder.
        QtSettingsStore store(QtSettingsStore::File{File("s.ini")});
        store.WriteInt("Connection", "IP", -1062729215);
        store.WriteString("ProfileSensor_0", "Manufacturer", "ГазПрибор");
        store.WriteString("ProfileSensor_0", "CH", "-1.000000");
        store.WriteString("Ports", "COM3", "/dev/pts/4");
    }
    QtSettingsStore store(QtSettingsStore::File{File("s.ini")});
    EXPECT_EQ(store.ReadInt("Connection", "IP", 0), -1062729215);
    EXPECT_EQ(store.ReadString("ProfileSensor_0", "Manufacturer", ""), "ГазПрибор");
    EXPECT_EQ(store.ReadString("ProfileSensor_0", "CH", ""), "-1.000000");
    EXPECT_EQ(store.ReadString("Ports", "COM3", ""), "/dev/pts/4");
    EXPECT_EQ(store.ReadInt("Connection", "Missing", 502), 502);
    EXPECT_EQ(store.ReadString("Words", "Missing", "dflt"), "dflt");
}

TEST_F(QtSettingsStoreTest, NonNumbersReadAsTheDefault) {
    QtSettingsStore store(QtSettingsStore::File{File("s.ini")});
    store.WriteString("DeviceCommon", "Serial", "twelve");
    // A text that is no number gives the caller's default, 3, and not 0.
    EXPECT_EQ(store.ReadInt("DeviceCommon", "Serial", 3), 3);
}

TEST_F(QtSettingsStoreTest, SettingsKeepTheirCodesProtectedBesideTheStore) {
    // The lambda's end destroys settings, vault and store in that order, so the file is complete
    // before it is read below.
    const std::string stored = [&] {
        QtSettingsStore store(QtSettingsStore::File{File("tarvik-setup.ini")});
        AccessCodeVault vault(KeyFileBeside(store.FileName()));
        Settings settings(store, vault);
        settings.devicePassword = "Qwer1234";
        settings.manufacturerPassword = "12345678";
        settings.calibrationPassword = "654321";
        EXPECT_EQ(settings.SaveAccessCodes(), VaultStatus::kOk);
        settings.deviceSerial = 77;
        settings.SaveDeviceCommon();
        return store.ReadString("Words", "St", "");
    }();
    // rfind with position 0 matches only at the start, so this tests for the prefix.
    EXPECT_EQ(stored.rfind("enc1:", 0), 0U);
    struct stat st {};
    ASSERT_EQ(stat(File("tarvik-setup.key").toLocal8Bit().constData(), &st), 0);
    // The mask removes the file type bits. What remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600U);

    QFile file(File("tarvik-setup.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("Qwer1234"));
    EXPECT_FALSE(text.contains("654321"));

    QtSettingsStore store(QtSettingsStore::File{File("tarvik-setup.ini")});
    // A new vault has only the key file to work with, so loading the codes proves that the key was
    // stored and found again.
    AccessCodeVault vault(KeyFileBeside(store.FileName()));
    Settings settings(store, vault);
    EXPECT_EQ(settings.LoadAccessCodes(), VaultStatus::kOk);
    settings.LoadDeviceCommon();
    EXPECT_EQ(settings.devicePassword, "Qwer1234");
    EXPECT_EQ(settings.calibrationPassword, "654321");
    EXPECT_EQ(settings.deviceSerial, 77);
}

}  // namespace
