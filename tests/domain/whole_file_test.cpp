#include "domain/whole_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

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

// The disk fills up in the middle of the write (a file size limit stands in for it, in a
// child process so that the limit stays there): the old file keeps every byte it held.
TEST(WholeFile, AWriteCutShortKeepsTheOldFile) {
    TempDir dir;
    const auto file = dir / "evjournal.csv";
    const std::string old = "the journal saved last week";
    WriteBytes(file, old);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(WriteWholeFile(file, std::string(4096, 'x')) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the cut write was reported as done";
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(EntriesIn(dir / ""), 1U);
}

}  // namespace
