#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// How a write of a whole file ended.
enum class WholeFileOutcome {
    Written,         // the new bytes took the file's name
    WrittenInPlace,  // the folder takes no new file: the file itself was rewritten
    ReadOnly,        // the file is read-only and was kept as it was
    Failed,          // nothing was written; error tells why
};

struct WholeFileResult {
    WholeFileOutcome outcome = WholeFileOutcome::Failed;
    int error = 0;               // the errno of the step that failed
    std::filesystem::path path;  // as asked for
    std::filesystem::path file;  // the file written: a symbolic link's target

    bool Written() const {
        return outcome == WholeFileOutcome::Written || outcome == WholeFileOutcome::WrittenInPlace;
    }
    explicit operator bool() const { return Written(); }
    // Why the file was not written, in the system's words; empty when it was.
    std::string Reason() const;
};

struct WholeFileOptions {
    bool replaceReadOnly = false;  // the person agreed to replace a read-only file
};

// Creates or replaces a file for the user whole or not at all: the bytes go to a temporary
// file beside it (".NAME.tarvik-XXXXXX", locked while it is written), reach the disk, and
// only then take the file's name. A failed write leaves the old file as it was and no
// temporary file behind; temporaries that an interrupted write left beside the file are
// removed. A symbolic link stays a link and its target gets the bytes; an existing file
// keeps its permissions. A read-only file is kept unless the options allow replacing it.
// Only where the folder takes no new file is a writable file rewritten in place (room for
// the bytes is taken first, so that a full disk still leaves the old content).
WholeFileResult WriteWholeFile(const std::filesystem::path& path, std::string_view bytes,
                               WholeFileOptions options = {});

// The texts for the person: what went wrong (or, for a file rewritten in place, what was
// done) with the file's name and the reason; empty for a file written the usual way.
std::string WholeFileMessage(const WholeFileResult& result);
// The question before a read-only file is replaced.
std::string ReadOnlyQuestion(const WholeFileResult& result);

// Writes every byte to the descriptor; false with errno set when the system refuses one.
bool WriteAllBytes(int fd, std::string_view bytes);
