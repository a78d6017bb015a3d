/*
 * Runs the poll command: the words become options, then RunPoll has the session poll and hands the
 * data of each cycle to PollOutputs, which prints it or collects it and refreshes the monitoring
 * file. StopSignals watches for SIGINT and SIGTERM on a thread of its own meanwhile. A signal and
 * a failed file write both end the poll through the session's Interrupt, so RunPoll tells them
 * apart by its written flag.
 */
#include "tools/poll_command.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <ostream>
#include <thread>

#include "domain/whole_file.h"
#include "text/whole_number.h"
#include "tools/cli_commands.h"
#include "tools/device_json.h"
#include "tools/device_session.h"
#include "tools/prometheus_text.h"

namespace {

constexpr int64_t kMaxPollCycles = 1'000'000;
// How often the signal watcher looks whether the poll has ended without a signal.
constexpr long kSignalCheckNs = 200'000'000;

// SIGINT and SIGTERM are blocked in the calling thread, and so in the engine's workers it
// starts; a watcher thread takes them and interrupts the session, so the poll ends after
// the cycle under way with everything written.
class StopSignals {
public:
    // The signals are blocked before the thread starts: the watcher inherits the mask, and
    // sigtimedwait needs them blocked to receive them reliably.
    explicit StopSignals(DeviceSession& session) {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
        watcher_ = std::thread([this, &session] { Watch(session); });
    }
    // The watcher is joined before the old mask returns, which takes up to about one check
    // interval. A second signal that came after the watcher had left stays pending until the mask
    // is restored.
    ~StopSignals() {
        done_ = true;
        watcher_.join();
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void Watch(DeviceSession& session) {
        const timespec pause{0, kSignalCheckNs};
        while (!done_) {
            // A timeout gives -1, which only leads to another look at done_.
            if (sigtimedwait(&signals_, nullptr, &pause) > 0) {
                session.Interrupt();
                return;
            }
        }
    }

    sigset_t signals_{};
    sigset_t previous_{};
    // Set by the destructor's thread and read by the watcher, hence atomic.
    std::atomic<bool> done_ = false;
    std::thread watcher_;
};

int64_t SecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The poll's outputs: the cycles collected for one JSON object at the end, or one line per
// cycle, and the monitoring file.
class PollOutputs {
public:
    PollOutputs(const CliOptions& options, std::ostream& out, std::ostream& err)
        : options_(options), out_(out), err_(err) {
        // The object and its cycles array stay open from here until Finish closes them.
        collected_.BeginObject().Field("operation", "poll").Key("cycles").BeginArray();
    }

    // False when the monitoring file could not be written.
    bool Cycle(const DeviceData& data) {
        ++cycles_;
        snapshot_.serial = data.serialNumberValid ? data.serialNumber : std::string();
        snapshot_.linkUp = true;
        // A cycle came through, so the next loss is a new one and is reported again.
        lossReported_ = false;
        snapshot_.lastGoodCycle = SecondsNow();
        snapshot_.data = data;
        if (options_.pollJsonl) {
            JsonWriter line;
            line.BeginObject()
                .Field("cycle", cycles_)
                .Field("time", *snapshot_.lastGoodCycle)
                .Field("serial", snapshot_.serial);
            WriteMeasurements(line, data);
            // endl flushes, so a reader of the stream gets the line at once and not when a buffer
            // fills.
            out_ << line.EndObject().Text() << std::endl;
        } else {
            WriteMeasurements(collected_.BeginObject(), data);
            collected_.EndObject();
        }
        return WriteFile();
    }

    // The link is down: the file keeps the last good time and says so, without readings.
    bool LinkLost() {
        // An endless poll comes here after each failed retry: the message is printed once per
        // loss, while the file is rewritten each time.
        if (!lossReported_) {
            err_ << "tarvik-cli: the link to the instrument failed after " << cycles_
                 << " cycles\n";
            lossReported_ = true;
        }
        snapshot_.linkUp = false;
        return WriteFile();
    }

    int Cycles() const { return cycles_; }

    // The single JSON object of a poll without --jsonl.
    void Finish(bool finished, const DeviceData& data) {
        if (options_.pollJsonl) {
            return;
        }
        collected_.EndArray().Field("finished", finished);
        WriteDeviceData(collected_.Key("device"), data);
        out_ << collected_.EndObject().Text() << '\n';
    }

private:
    bool WriteFile() {
        if (!options_.prometheusPath) {
            // No file asked for counts as success, so it does not end the poll.
            return true;
        }
        const WholeFileResult result =
            WriteWholeFile(*options_.prometheusPath, PrometheusText(snapshot_));
        if (!result.Written()) {
            err_ << "tarvik-cli: cannot write " << *options_.prometheusPath << ": "
                 << result.Reason() << '\n';
        }
        return result.Written();
    }

    const CliOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
    JsonWriter collected_;
    PollSnapshot snapshot_;
    int cycles_ = 0;
    bool lossReported_ = false;  // said once for each time the link goes down
};

}  // namespace

std::string ParsePollCommand(const std::vector<std::string>& words, CliOptions& o) {
    // A missing count and one outside 0 to kMaxPollCycles end in the same error; the upper limit
    // also keeps the cast to int below from overflowing.
    const auto cycles = words.size() > 1 ? WholeNumber(words[1], 0, kMaxPollCycles) : std::nullopt;
    if (!cycles) {
        return "bad poll " + (words.size() > 1 ? words[1] : std::string()) +
               ", expected a number of cycles";
    }
    o.command = CliCommand::Poll;
    o.pollCycles = static_cast<int>(*cycles);
    for (size_t i = 2; i < words.size(); ++i) {
        if (words[i] == "--jsonl") {
            o.pollJsonl = true;
        } else if (words[i] == "--prometheus" && i + 1 < words.size() && !words[i + 1].empty()) {
            o.prometheusPath = words[++i];
        } else {
            return "bad poll option " + words[i] + ", expected --jsonl or --prometheus FILE";
        }
    }
    // Such a poll would run until a signal and show no reading before then.
    if (o.pollCycles == 0 && !o.pollJsonl && !o.prometheusPath) {
        return "poll 0 needs --jsonl or --prometheus FILE";
    }
    return {};
}

int RunPoll(DeviceSession& session, const CliOptions& options, std::ostream& out,
            std::ostream& err) {
    PollOutputs outputs(options, out, err);
    bool written = true;
    bool finished = false;
    {
        // The inner scope ends the watcher and restores the signal mask before Finish prints.
        StopSignals signals(session);
        for (;;) {
            const bool polled =
                session.Poll(options.pollCycles - outputs.Cycles(), [&](const DeviceData& data) {
                    if (!outputs.Cycle(data)) {
                        written = false;
                        session.Interrupt();
                    }
                });
            if (session.Interrupted() || !written) {
                // Being stopped is the normal end of an endless poll. A counted one is finished
                // only if its last cycle was already done: stopped at 7 of 10 it is not.
                finished = options.pollCycles == 0 || outputs.Cycles() == options.pollCycles;
                break;
            }
            if (polled && outputs.Cycles() == options.pollCycles) {
                finished = true;
                break;
            }
            written = outputs.LinkLost();
            // A counted poll gives up at the first lost link. An endless one waits one cycle time
            // and polls again, unless the file could not be written or the wait was interrupted.
            if (!written || options.pollCycles != 0 ||
                session.WaitUnlessInterrupted(std::chrono::milliseconds(options.cycleMs))) {
                finished = options.pollCycles == 0 && written;
                break;
            }
        }
    }
    outputs.Finish(finished, session.Data());
    // A failed file write spoils the exit status even when the cycles themselves were completed.
    return finished && written ? kExitFinished : kExitNotFinished;
}
