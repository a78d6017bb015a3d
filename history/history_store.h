#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "history/history_records.h"

struct sqlite3;

// Why the history cannot be written.
enum class HistoryProblem {
    None,
    NotWritable,  // the file or its folder cannot be written
    Corrupt,      // the file is no database, or a damaged one
    Full,         // the disk or the file system quota is full
    Newer,        // a newer tool wrote the file: it is read, never changed
};

// One connection to the history file. WAL mode lets readers go on while one process writes;
// a write that finds the file locked by another process waits within the busy timeout. Every
// record goes in one transaction, so a crash loses no committed row. Once writing fails the
// store stays off for writing and tells why.
class HistoryStore {
public:
    enum class Mode { Write, Read };

    HistoryStore(const std::filesystem::path& path, Mode mode);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    bool Writable() const { return db_ != nullptr && problem_ == HistoryProblem::None; }
    bool Readable() const { return db_ != nullptr && problem_ != HistoryProblem::Corrupt; }
    HistoryProblem Problem() const { return problem_; }

    // Writing. Each returns false, and records nothing, when the history cannot be written.
    std::optional<int64_t> BeginSession(const SessionInfo& session);
    bool EndSession(int64_t session, int64_t ended);
    bool SeeInstrument(const InstrumentSeen& instrument, int64_t time);
    bool RecordChanges(std::optional<int64_t> session, const InstrumentSeen& instrument,
                       int64_t time, std::span<const ChangeRow> changes, std::string_view source);
    bool RecordCalibration(std::optional<int64_t> session, const InstrumentSeen& instrument,
                           int64_t time, const CalibrationRow& calibration,
                           std::string_view source);
    // Adds the records the archive does not hold yet; the number added, none on failure.
    std::optional<int64_t> ArchiveJournal(const InstrumentSeen& instrument, HistoryJournal journal,
                                          std::span<const ArchivedRecord> records, int64_t time);

    // Reading, newest first.
    std::vector<InstrumentEntry> Instruments(const HistoryFilter& filter);
    std::vector<ChangeEntry> Changes(const HistoryFilter& filter);
    std::vector<CalibrationEntry> Calibrations(const HistoryFilter& filter);
    // Every archived record of the instrument's journal, newest first.
    std::vector<ArchivedRecord> JournalRecords(std::string_view serial, HistoryJournal journal);
    JournalCounts Counts(std::string_view serial);

private:
    void Open(const std::filesystem::path& path, Mode mode);
    bool Execute(const char* sql);
    // Runs body in one write transaction; a failure rolls it back and notes why.
    template <typename Body>
    bool Transaction(Body body);
    std::optional<int64_t> InstrumentId(const InstrumentSeen& instrument, int64_t time);
    void NoteFailure(int code);

    sqlite3* db_ = nullptr;
    HistoryProblem problem_ = HistoryProblem::None;
};
