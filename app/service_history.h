#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "history/history_records.h"
#include "history/history_writer.h"

struct DeviceData;
class Engine;
class ISettingsStore;
struct JournalRing;

// The service history of the running desktop tool: its writer, the instrument the engine
// talks to, and the one message that tells when the history is not kept. The pages record
// through the current one; none runs in a test that does not make one, and then nothing is
// recorded.
class ServiceHistory {
public:
    // Keeps the history in path (none: nothing is kept) and becomes the current one.
    explicit ServiceHistory(std::optional<std::filesystem::path> path);
    ~ServiceHistory();
    ServiceHistory(const ServiceHistory&) = delete;
    ServiceHistory& operator=(const ServiceHistory&) = delete;

    static ServiceHistory* Current();

    // The file the settings name (section "History", key "File"), else the user's own.
    static std::optional<std::filesystem::path> PathOf(const ISettingsStore& store);

    const std::optional<std::filesystem::path>& Path() const { return path_; }
    // Waits until everything handed over so far is written (tests, the end of the run).
    void Flush() { writer_.Flush(); }

    // The records: each is dropped while the engine has not identified the instrument. A
    // write's changes belong to the instrument as it was before the write (which may change
    // its serial number).
    void RecordChanges(const InstrumentSeen& instrument, std::vector<ChangeRow> changes,
                       std::string source);
    void RecordCalibration(Engine& engine, CalibrationRow calibration);
    // The records a journal read brought; ring lies in a view of the engine's data the caller
    // holds.
    void ArchiveJournal(Engine& engine, HistoryJournal journal, const JournalRing& ring);

    // The instrument the engine has identified, if it has. The first one identified on a link
    // begins the session of that link.
    std::optional<InstrumentSeen> Instrument(Engine& engine);
    // The link changes: the session ends, and the instrument on the new link is not known
    // until a request reads its serial number again.
    void Forget(Engine& engine);
    // The instrument a record about to be made belongs to; none leaves the record out, and
    // that is told once.
    std::optional<InstrumentSeen> RecordingInstrument(Engine& engine);
    // Why the history is not kept, or that a record was left out because the instrument was
    // not identified yet, the first time it is asked after it became known.
    std::optional<std::string> TakeProblemText();

private:
    // device: of a view of the engine's data the caller holds.
    std::optional<InstrumentSeen> InstrumentLocked(const DeviceData& device, const Engine& engine);
    std::optional<InstrumentSeen> NoteLeftOut(std::optional<InstrumentSeen> instrument);

    const std::optional<std::filesystem::path> path_;
    HistoryWriter writer_;
    std::optional<InstrumentSeen> seen_;  // the instrument last identified on this link
    bool leftOut_ = false;                // a record was left out and that is not told yet
};
