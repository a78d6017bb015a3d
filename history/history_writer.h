#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "history/history_store.h"

// The one writer of the history in a process. Callers hand it records and go on: the store is
// opened and written on a thread of its own, so the user-interface thread never waits on the
// file, also while another process holds it. A record that meets a lock is tried again; a
// file that cannot be written leaves the records dropped and the problem told once.
class HistoryWriter {
public:
    using Task = std::function<bool(HistoryStore&)>;

    // No path: the history is off, every record is dropped and no problem is told.
    explicit HistoryWriter(std::optional<std::filesystem::path> path);
    ~HistoryWriter();  // writes what is queued, then ends the thread
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // Each record is stamped with the workstation's time when it is handed over; the session
    // also with the user's login name. A session begun ends the one before; records belong to
    // the session open when they are written.
    void BeginSession(std::string link, std::string toolVersion);
    void EndSession();
    void SeeInstrument(const InstrumentSeen& instrument);
    void RecordChanges(const InstrumentSeen& instrument, std::vector<ChangeRow> changes,
                       std::string source);
    void RecordCalibration(const InstrumentSeen& instrument, CalibrationRow calibration,
                           std::string source);
    // added, when given, learns on the writer's thread how many records were new.
    void ArchiveJournal(const InstrumentSeen& instrument, HistoryJournal journal,
                        std::vector<ArchivedRecord> records,
                        std::function<void(int64_t)> added = {});
    // Waits until everything handed over so far has been written or dropped.
    void Flush();

    // Why the history is not written, the first time this is asked after it became known;
    // none afterwards and while it is written.
    std::optional<HistoryProblem> TakeProblem();

private:
    // Queues a write; it returns false when the store could not take it (a lock: tried again).
    void Post(Task task);
    void Run(std::filesystem::path path);
    void RunTask(HistoryStore& store, const Task& task);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> queue_;
    size_t running_ = 0;
    bool stopping_ = false;
    HistoryProblem problem_ = HistoryProblem::None;
    bool problemTold_ = false;
    std::optional<int64_t> session_;  // touched on the writer's thread only
    std::thread thread_;
};
