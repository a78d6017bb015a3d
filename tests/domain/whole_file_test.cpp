#include "domain/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/temp_dir.h"

namespace {

size_t EntriesIn(const std::filesystem::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

TEST(WholeFile, ReplacesTheFileAndKeepsItsPermissions) {
    TempDir dir;
    const auto file = dir / "mejournal.csv";
    WriteBytes(file, "old text that is longer than the new one");
    ::chmod(file.c_str(), 0600);

    ASSERT_TRUE(WriteWholeFile(file, "new"));

    EXPECT_EQ(ReadBytes(file), "new");
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0600));
    EXPECT_EQ(EntriesIn(dir / ""), 1U);
}

TEST(WholeFile, AFailedWriteLeavesWhatWasThereAndNoTemporaryFile) {
    TempDir dir;
    // A folder where the file should go: the rename fails after the bytes were written.
    const auto taken = dir / "tlog.csv";
    std::filesystem::create_directory(taken);
    WriteBytes(taken / "inside", "kept");

    EXPECT_FALSE(WriteWholeFile(taken, "text"));
    EXPECT_FALSE(WriteWholeFile(dir / "missing" / "file.csv", "text"));

    EXPECT_TRUE(std::filesystem::is_directory(taken));
    EXPECT_EQ(ReadBytes(taken / "inside"), "kept");
    EXPECT_EQ(EntriesIn(dir / ""), 1U);
}

}  // namespace
