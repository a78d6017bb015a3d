/*
 * These tests drive the INI store through its public calls: text enters by Parse, Load or the
 * Write calls and is checked through the Read calls, Serialize or the bytes of a saved file.
 * Together they pin the written form: Windows-1251 bytes, CRLF line ends, a blank line ahead of a
 * later comment or section, and foreign lines left where they were.
 */
#include "config/ini_file_store.h"

#include <gtest/gtest.h>

#include "tests/temp_dir.h"

namespace {

// "Тарвик" in Windows-1251.
constexpr std::string_view kTarvikCp1251 = "\xD2\xE0\xF0\xE2\xE8\xEA";

TEST(IniFileStore, CyrillicTextIsWindows1251OnDiskAndUtf8Inside) {
    TempDir dir;
    WriteBytes(dir / "a.ini", std::string("[S]\r\nName=") + std::string(kTarvikCp1251) + "\r\n");
    IniFileStore ini;
    ASSERT_EQ(ini.Load(dir / "a.ini"), IniFileStore::LoadResult::kLoaded);
    EXPECT_EQ(ini.ReadString("S", "Name", ""), "Тарвик");

    ini.WriteString("S", "Other", "Газ");
    ASSERT_TRUE(ini.Save(dir / "a.ini"));
    EXPECT_EQ(ReadBytes(dir / "a.ini"), std::string("[S]\r\nName=") + std::string(kTarvikCp1251) +
                                            "\r\nOther=\xC3\xE0\xE7\r\n");
}

TEST(IniFileStore, CharactersWithoutACodeBecomeQuestionMarks) {
    IniFileStore ini;
    // The literals are split because a hex escape takes in each hex digit after it, and the letter
    // b is one. The euro sign shrinks from three UTF-8 bytes to the single byte 88, and the other
    // character gives one question mark, not three.
    ini.WriteString("S", "K",
                    "a\xE2\x82\xAC"
                    "b\xE6\x97\xA5");  // euro sign exists, 日 does not
    EXPECT_EQ(ini.Serialize(),
              "[S]\r\nK=a\x88"
              "b?\r\n");
}

TEST(IniFileStore, ReplacesValuesInPlaceAndKeepsTheRest) {
    IniFileStore ini;
    ini.Parse(
        "; written by hand\r\n"
        "[Device]\r\n"
        "Sleep=3\r\n"
        "Vendor=ours\r\n"
        "; keep me\r\n"
        "Brightness=2\r\n"
        "[Extra]\r\n"
        "X=1\r\n");
    // The writes come in another order than the keys in the text. Known keys change where they
    // stand, and New goes after the last key of its own section, ahead of [Extra].
    ini.WriteInt("Device", "Brightness", 5);
    ini.WriteInt("Device", "Sleep", 9);
    ini.WriteInt("Device", "New", 1);
    EXPECT_EQ(ini.Serialize(),
              "; written by hand\r\n"
              "\r\n"
              "[Device]\r\n"
              "Sleep=9\r\n"
              "Vendor=ours\r\n"
              "\r\n"
              "; keep me\r\n"
              "Brightness=5\r\n"
              "New=1\r\n"
              "\r\n"
              "[Extra]\r\n"
              "X=1\r\n");
}

TEST(IniFileStore, ReadsMissingKeysAsDefaultsAndNonNumbersAsZero) {
    IniFileStore ini;
    ini.Parse("[S]\nA=abc\nB=\nC= 17 \nD=-3x\n");
    EXPECT_EQ(ini.ReadInt("S", "A", 5), 0);
    // B is present but empty, so it reads as 0; the default is for an absent key or section.
    EXPECT_EQ(ini.ReadInt("S", "B", 5), 0);
    EXPECT_EQ(ini.ReadInt("S", "C", 5), 17);
    EXPECT_EQ(ini.ReadInt("S", "D", 5), -3);
    EXPECT_EQ(ini.ReadInt("S", "Missing", 5), 5);
    EXPECT_EQ(ini.ReadInt("Nope", "A", 6), 6);
    EXPECT_EQ(ini.ReadString("S", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("s", "c", ""), "17");  // names ignore letter case, as on Windows
}

TEST(IniFileStore, LineBreaksInsideAValueCannotAddKeys) {
    IniFileStore ini;
    ini.WriteString("S", "Name", "a\r\n[Device]\nSleep=1");
    IniFileStore reread;
    reread.Parse(ini.Serialize());
    EXPECT_EQ(reread.ReadInt("Device", "Sleep", -1), -1);
    // CR and LF each turn into one blank: two after the a, one before Sleep.
    EXPECT_EQ(reread.ReadString("S", "Name", ""), "a  [Device] Sleep=1");
}

TEST(IniFileStore, MissingAndUnreadableFilesLoadEmpty) {
    TempDir dir;
    IniFileStore ini;
    EXPECT_EQ(ini.Load(dir / "none.ini"), IniFileStore::LoadResult::kMissing);
    // Appending an empty name leaves the path of the directory itself.
    EXPECT_EQ(ini.Load(dir / ""), IniFileStore::LoadResult::kUnreadable);  // a directory
    EXPECT_EQ(ini.ReadInt("S", "K", 4), 4);
    EXPECT_EQ(ini.Serialize(), "");
}

}  // namespace
