/*
 * Queues history writes from any caller and runs them in order on one background thread, which
 * alone opens and uses the store. Each public record method captures its data and the current time
 * in a task and returns at once. The mutex guards the queue, the running count, the stop flag and
 * the problem, while the session id needs no lock because only tasks touch it. One condition
 * variable serves both directions, waking the writer for work and waking Flush when the work is
 * done, hence notify_all throughout.
 */
#include "history/history_writer.h"

#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

namespace {

// A record that meets a lock beyond the busy timeout is tried again this often, then
// dropped with the history turned off for this run: another process holds the file too long.
constexpr int kLockAttempts = 3;

std::string UserName() {
    // getpwuid gives null when the user id has no entry, and the name is then empty. The result is
    // copied into a string because it lies in storage that a later call may overwrite.
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_name != nullptr ? user->pw_name : "";
}

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

HistoryWriter::HistoryWriter(std::optional<std::filesystem::path> path) {
    if (path) {
        // Started in the constructor body, when all members already exist, since Run uses the
        // mutex and the queue straight away.
        thread_ = std::thread([this, p = std::move(*path)] { Run(p); });
    }
}

HistoryWriter::~HistoryWriter() {
    // Queued before the stop flag is set, so closing the session is the last task. Run leaves its
    // loop only with an empty queue, so the join waits for everything queued before.
    EndSession();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void HistoryWriter::Post(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable() || problem_ != HistoryProblem::None) {
            return;
        }
        queue_.push_back(std::move(task));
    }
    changed_.notify_all();
}

void HistoryWriter::Flush() {
    std::unique_lock lock(mutex_);
    // A task being run has already left the queue, so the running count is needed too. Calling
    // this from a task or from an added callback would wait for itself forever.
    changed_.wait(lock, [&] { return !thread_.joinable() || (queue_.empty() && running_ == 0); });
}

std::optional<HistoryProblem> HistoryWriter::TakeProblem() {
    std::lock_guard lock(mutex_);
    if (problem_ == HistoryProblem::None || problemTold_) {
        return std::nullopt;
    }
    problemTold_ = true;
    return problem_;
}

void HistoryWriter::BeginSession(std::string link, std::string toolVersion) {
    // Tasks run first in, first out, so the old session is closed before the new one replaces its
    // id.
    EndSession();
    const SessionInfo session{Now(), std::move(link), std::move(toolVersion), UserName()};
    Post([this, session](HistoryStore& store) {
        session_ = store.BeginSession(session);
        return session_.has_value();
    });
}

void HistoryWriter::EndSession() {
    Post([this, time = Now()](HistoryStore& store) {
        // With no session open this succeeds and does nothing. The id is cleared only after the
        // store accepts the end, so a repeated attempt still has it.
        if (session_ && !store.EndSession(*session_, time)) {
            return false;
        }
        session_.reset();
        return true;
    });
}

void HistoryWriter::SeeInstrument(const InstrumentSeen& instrument) {
    Post([instrument, time = Now()](HistoryStore& store) {
        return store.SeeInstrument(instrument, time);
    });
}

void HistoryWriter::RecordChanges(const InstrumentSeen& instrument, std::vector<ChangeRow> changes,
                                  std::string source) {
    Post([this, instrument, changes = std::move(changes), source = std::move(source),
          time = Now()](HistoryStore& store) {
        return store.RecordChanges(session_, instrument, time, changes, source);
    });
}

void HistoryWriter::RecordCalibration(const InstrumentSeen& instrument, CalibrationRow calibration,
                                      std::string source) {
    Post([this, instrument, calibration = std::move(calibration), source = std::move(source),
          time = Now()](HistoryStore& store) {
        return store.RecordCalibration(session_, instrument, time, calibration, source);
    });
}

void HistoryWriter::ArchiveJournal(const InstrumentSeen& instrument, HistoryJournal journal,
                                   std::vector<ArchivedRecord> records,
                                   std::function<void(int64_t)> added) {
    Post([instrument, journal, records = std::move(records), added = std::move(added),
          time = Now()](HistoryStore& store) {
        const auto count = store.ArchiveJournal(instrument, journal, records, time);
        // Called only after a successful write, which also ends the attempts, so it runs at most
        // once per task; a count of zero is reported too.
        if (count && added) {
            added(*count);
        }
        return count.has_value();
    });
}

void HistoryWriter::RunTask(HistoryStore& store, const Task& task) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        // False from a store that is still writable may pass, so the same task runs again, up to
        // three times in all. Once the store is not writable, repeating is pointless.
        if (task(store) || !store.Writable()) {
            return;
        }
    }
}

void HistoryWriter::Run(std::filesystem::path path) {
    // Signals such as SIGINT are for the program's own threads to take; a background writer
    // that took one would end the process before the history is closed.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    HistoryStore store(path, HistoryStore::Mode::Write);
    std::unique_lock lock(mutex_);
    for (;;) {
        // Copied under the lock after opening and after each task, so other threads learn the
        // problem without touching the store.
        problem_ = store.Problem();
        if (problem_ != HistoryProblem::None) {
            queue_.clear();
        }
        changed_.notify_all();
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            return;
        }
        Task task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        // Released during the write so that callers can go on queuing while the store is busy.
        lock.unlock();
        RunTask(store, task);
        lock.lock();
        --running_;
    }
}
