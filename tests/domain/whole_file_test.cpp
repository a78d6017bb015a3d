/*
 * Checks that writing a file leaves either the complete new content or the untouched old one, and
 * that no temporary stays behind. A table runs the ordinary cases: each prepares a folder, one
 * write is made, and then the result, the folder and the user's message are checked. The separate
 * tests need special surroundings: a lock held on a temporary, a folder without write permission,
 * a full disk and a file size limit. Those that change the user or a process limit do so in a
 * forked child, because the change could not be undone in the test process.
 */
#include "domain/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "resources/string_table.h"
#include "tests/small_disk.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Longer than the new content, so a rewrite in place that did not cut the file would leave a
// visible tail.
constexpr std::string_view kOld = "the journal saved last week, longer than the new one";
constexpr std::string_view kNew = "new";

// Names that start with a dot are included, so a forgotten temporary shows up in the comparison.
std::set<std::string> EntriesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Follows links, so for a link this is the mode of its target.
fs::perms Mode(const fs::path& file) {
    return fs::status(file).permissions();
}

// Each case prepares the folder and names the path written; check looks at the folder after.
struct Case {
    const char* name;
    std::function<fs::path(const fs::path& folder)> prepare;
    WholeFileOptions options;
    WholeFileOutcome outcome;
    // The errno value expected in the result, or 0 when no system call is to blame, as with a
    // read-only file.
    int error;
    std::function<void(const fs::path& folder)> check;
};

// GoogleTest finds this function by the argument type and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

fs::path OldFile(const fs::path& folder, const char* name, fs::perms mode) {
    WriteBytes(folder / name, kOld);
    // The mode is set after the content is written, because a read-only file could not be filled
    // by an ordinary user. Setting it explicitly also makes it independent of the umask.
    fs::permissions(folder / name, mode);
    return folder / name;
}

const Case kCases[] = {
    {"replaced, keeping its mode",
     [](const fs::path& f) { return OldFile(f, "mejournal.csv", fs::perms(0640)); },
     {},
     WholeFileOutcome::Written,
     0,
     [](const fs::path& f) {
         EXPECT_EQ(ReadBytes(f / "mejournal.csv"), kNew);
         // A new file would get a mode of its own, so the old one has to be carried over.
         EXPECT_EQ(Mode(f / "mejournal.csv"), fs::perms(0640));
         EXPECT_EQ(EntriesIn(f), std::set<std::string>{"mejournal.csv"});
     }},
    {"read-only, kept",
     [](const fs::path& f) { return OldFile(f, "tlog.csv", fs::perms(0444)); },
     {},
     WholeFileOutcome::ReadOnly,
     0,
     [](const fs::path& f) {
         // Replacing a file by renaming needs rights on the folder and not on the file. The system
         // would not stop it, so the writer has to look at the mode itself.
         EXPECT_EQ(ReadBytes(f / "tlog.csv"), kOld);
         EXPECT_EQ(EntriesIn(f), std::set<std::string>{"tlog.csv"});
     }},
    {"read-only, replaced when agreed",
     [](const fs::path& f) { return OldFile(f, "tlog.csv", fs::perms(0444)); },
     {.replaceReadOnly = true},
     WholeFileOutcome::Written,
     0,
     [](const fs::path& f) {
         EXPECT_EQ(ReadBytes(f / "tlog.csv"), kNew);
         EXPECT_EQ(Mode(f / "tlog.csv"), fs::perms(0444));
     }},
    {"a link, written through to its target",
     [](const fs::path& f) {
         fs::create_directory(f / "exports");
         OldFile(f / "exports", "profile.ini", fs::perms(0600));
         // The target is relative and must be resolved from the folder of the link, not from the
         // working directory.
         fs::create_symlink("exports/profile.ini", f / "profile.ini");
         return f / "profile.ini";
     },
     {},
     WholeFileOutcome::Written,
     0,
     [](const fs::path& f) {
         // Renaming a new file onto the link's own path would turn the link into a plain file and
         // leave the target old.
         EXPECT_TRUE(fs::is_symlink(f / "profile.ini"));
         EXPECT_EQ(ReadBytes(f / "exports" / "profile.ini"), kNew);
         EXPECT_EQ(Mode(f / "exports" / "profile.ini"), fs::perms(0600));
         EXPECT_EQ(EntriesIn(f / "exports"), std::set<std::string>{"profile.ini"});
     }},
    {"a link to a file not there yet",
     [](const fs::path& f) {
         // The link dangles at first, so the write has to create the file it names.
         fs::create_symlink(f / "report.html", f / "latest.html");
         return f / "latest.html";
     },
     {},
     WholeFileOutcome::Written,
     0,
     [](const fs::path& f) {
         EXPECT_TRUE(fs::is_symlink(f / "latest.html"));
         EXPECT_EQ(ReadBytes(f / "report.html"), kNew);
     }},
    {"temporaries of interrupted writes removed, others kept",
     [](const fs::path& f) {
         // A leftover is recognised by a leading dot, the name of the file being written, the
         // marker and exactly six characters. The other three names each break one part of this:
         // no leading dot or marker, another file's name, and a seventh character.
         WriteBytes(f / ".evjournal.csv.tarvik-hGTQC6", "left by a killed write");
         WriteBytes(f / "evjournal.csv.hGTQC6", "not our pattern");
         WriteBytes(f / ".other.csv.tarvik-hGTQC6", "another file's");
         WriteBytes(f / ".evjournal.csv.tarvik-hGTQC6x", "not our pattern");
         return OldFile(f, "evjournal.csv", fs::perms(0644));
     },
     {},
     WholeFileOutcome::Written,
     0,
     [](const fs::path& f) {
         EXPECT_EQ(EntriesIn(f), (std::set<std::string>{"evjournal.csv", "evjournal.csv.hGTQC6",
                                                        ".other.csv.tarvik-hGTQC6",
                                                        ".evjournal.csv.tarvik-hGTQC6x"}));
     }},
    {"a folder in the way",
     [](const fs::path& f) {
         fs::create_directory(f / "taken.csv");
         WriteBytes(f / "taken.csv" / "inside", "kept");
         return f / "taken.csv";
     },
     {},
     WholeFileOutcome::Failed,
     EISDIR,
     [](const fs::path& f) {
         // The failure must also remove the temporary, so the folder holds just what was prepared.
         EXPECT_EQ(ReadBytes(f / "taken.csv" / "inside"), "kept");
         EXPECT_EQ(EntriesIn(f), std::set<std::string>{"taken.csv"});
     }},
    {"a missing folder",
     [](const fs::path& f) { return f / "missing" / "file.csv"; },
     {},
     WholeFileOutcome::Failed,
     ENOENT,
     [](const fs::path& f) { EXPECT_TRUE(EntriesIn(f).empty()); }},
};

class WholeFileCases : public testing::TestWithParam<Case> {};

TEST_P(WholeFileCases, EndAsExpected) {
    const Case& c = GetParam();
    TempDir dir;
    const fs::path folder = dir / "";
    // Preparation runs first because it creates the surroundings and decides which path is
    // written.
    const fs::path path = c.prepare(folder);

    const WholeFileResult result = WriteWholeFile(path, kNew, c.options);

    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.error, c.error);
    // The result keeps the path as the caller gave it, even when a link led to another file.
    EXPECT_EQ(result.path, path);
    c.check(folder);
    const std::string message = WholeFileMessage(result);
    if (result.outcome == WholeFileOutcome::Written) {
        EXPECT_EQ(message, "");
    } else {
        // The user must learn both which file was affected and why. A reason is required for a
        // read-only file too, although its error is 0.
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find(result.Reason()), std::string::npos) << message;
        EXPECT_FALSE(result.Reason().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WholeFileCases, testing::ValuesIn(kCases), [](const auto& c) {
    std::string name;
    for (const char ch : std::string(c.param.name)) {
        // Test names may hold only letters, digits and underscores: "read-only, kept" becomes
        // "read_only__kept". The cast is needed because isalnum is undefined for negative
        // characters.
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
});

// A temporary that its write still holds is not a leftover.
TEST(WholeFile, KeepsATemporaryThatAWriteStillHolds) {
    TempDir dir;
    const fs::path busy = dir / ".evjournal.csv.tarvik-Busy01";
    WriteBytes(busy, "being written");
    const int fd = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The lock belongs to this open descriptor, so another open of the same file conflicts with it
    // even within one process. It has to stay open until the write is done, since closing it
    // releases the lock.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    EXPECT_TRUE(WriteWholeFile(dir / "evjournal.csv", kNew));
    ::close(fd);

    EXPECT_TRUE(fs::exists(busy));
    EXPECT_EQ(ReadBytes(dir / "evjournal.csv"), kNew);
}

// What a write does for a user who may not add files to the folder (as root, in a child
// that becomes an ordinary user): the outcome and the error, packed into the exit status.
std::pair<WholeFileOutcome, int> WriteWithoutFolderRights(const fs::path& path) {
    // An ordinary user is already bound by the folder's permissions. Root is not, so it needs the
    // child below.
    if (::geteuid() != 0) {
        const WholeFileResult result = WriteWholeFile(path, kNew);
        return {result.outcome, result.error};
    }
    constexpr uid_t kNobody = 65534;
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is changed first: once the user is no longer root, the process may not change
        // its group.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(255);
        }
        // An exit status keeps eight bits: the outcome takes the upper two and the error the lower
        // six. An outcome of 1 with error 13 would travel as 77.
        const WholeFileResult result = WriteWholeFile(path, kNew);
        ::_exit(static_cast<int>(result.outcome) * 64 + std::min(result.error, 63));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that failed to switch user or was killed yields 255, which unpacks to outcome 3 and
    // error 63. The error fits neither expectation of the caller, so the test fails.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
    return {static_cast<WholeFileOutcome>(code / 64), code % 64};
}

// A writable file in a folder that takes no new file is rewritten where it is, and the
// message says so; without the file there is nothing to rewrite.
TEST(WholeFile, AFolderThatTakesNoNewFileHasItsFileRewrittenInPlace) {
    TempDir dir;
    // The other user has to pass through this folder to reach the closed one inside it.
    fs::permissions(dir / "", fs::perms(0755));
    const fs::path closed = dir / "closed";
    fs::create_directory(closed);
    const fs::path file = OldFile(closed, "evjournal.csv", fs::perms(0644));
    if (::geteuid() == 0) {
        // The file was created by root with mode 0644, so the child could not write it unless it
        // became the owner.
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    // Closed only now, after the file inside has been created.
    fs::permissions(closed, fs::perms(0555));

    const auto [outcome, error] = WriteWithoutFolderRights(file);
    const auto [noFile, noFileError] = WriteWithoutFolderRights(closed / "new.csv");
    // Reopened before the checks, because an ordinary user cannot delete files from a folder
    // without write permission.
    fs::permissions(closed, fs::perms(0755));

    EXPECT_EQ(outcome, WholeFileOutcome::WrittenInPlace);
    EXPECT_EQ(error, 0);
    // The shorter content must stand alone, so the rewrite has to cut off the rest of the old
    // text.
    EXPECT_EQ(ReadBytes(file), kNew);
    EXPECT_EQ(Mode(file), fs::perms(0644));
    EXPECT_EQ(EntriesIn(closed), std::set<std::string>{"evjournal.csv"});
    EXPECT_EQ(noFile, WholeFileOutcome::Failed);
    EXPECT_EQ(noFileError, EACCES);

    // Built by hand because the helper returns only the outcome and the error, while the message
    // needs the path.
    const WholeFileResult inPlace{
        .outcome = WholeFileOutcome::WrittenInPlace, .error = 0, .path = file, .file = file};
    EXPECT_EQ(WholeFileMessage(inPlace),
              std::string(StringText(StringId::kFileWrittenInPlace)) + "\n" + file.string());
}

// The disk fills up in the middle of the write: the old file keeps every byte it held, and
// the message gives the system's reason.
TEST(WholeFile, AFullDiskKeepsTheOldFile) {
    TempDir dir;
    const SmallDisk disk(dir / "disk", 64 * 1024);
    // Where the small disk cannot be mounted, the test is skipped with the reason and not failed.
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const fs::path file = OldFile(dir / "disk", "evjournal.csv", fs::perms(0644));
    // The old file is already there; the 8 KiB left are too few for the 32 KiB written next, so
    // the write starts and then runs out of space.
    disk.FillLeaving(8 * 1024);

    const WholeFileResult result = WriteWholeFile(file, std::string(32 * 1024, 'x'));

    EXPECT_EQ(result.outcome, WholeFileOutcome::Failed);
    EXPECT_EQ(result.error, ENOSPC);
    EXPECT_EQ(ReadBytes(file), kOld);
    // The partly written temporary must be gone, or it would go on filling the disk.
    EXPECT_EQ(EntriesIn(dir / "disk"), (std::set<std::string>{"evjournal.csv", "filler"}));
    EXPECT_EQ(WholeFileMessage(result), std::string(StringText(StringId::kFileSaveFailed)) + "\n" +
                                            file.string() + "\nNo space left on device");
}

// A file size limit cuts the write short where no disk can be filled (in a child process so
// that the limit stays there).
TEST(WholeFile, AWriteCutShortKeepsTheOldFile) {
    TempDir dir;
    const fs::path file = OldFile(dir / "", "evjournal.csv", fs::perms(0644));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process when the limit is passed. Ignored, it lets the
        // write return EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        // With 8 bytes allowed, the first write is cut short without an error and only a further
        // one reports EFBIG. The writer must therefore carry on after a short write to learn the
        // reason.
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(WriteWholeFile(file, std::string(4096, 'x')).error == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked before the status is read, because the exit code has a meaning only for a child that
    // ended by itself.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut write was not reported with its reason";
    EXPECT_EQ(ReadBytes(file), kOld);
    EXPECT_EQ(EntriesIn(dir / ""), std::set<std::string>{"evjournal.csv"});
}

}  // namespace
