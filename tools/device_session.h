#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "device/engine.h"
#include "tools/cli_options.h"
#include "tools/queued_poster.h"

// One connection to the instrument through the engine, driven without windows: each request
// is started on the engine and its messages are pumped on this thread until it ends.
class CliHistory;

class DeviceSession {
public:
    explicit DeviceSession(const CliOptions& options);

    // False when the trace file cannot be opened.
    bool OpenTrace(const std::string& path);

    // Each runs one request to its end; true when the operation finished (not when it could
    // not start, ended with a link error or went silent).
    bool ReadDevice();
    bool WriteDevice(const DeviceWriteSet& values);
    // Polls until cycles measurement cycles have been read (0: until interrupted); each is
    // handed to onCycle. An interruption ends the poll after the cycle under way, as
    // finished.
    bool Poll(int cycles, const std::function<void(const DeviceData&)>& onCycle);

    // Ends the running poll, or the wait below; callable from any thread.
    void Interrupt();
    bool Interrupted() const { return interrupted_; }
    // Waits for limit; true when the wait was interrupted.
    bool WaitUnlessInterrupted(std::chrono::milliseconds limit);

    using OnMessage = std::function<bool(const QueuedPoster::Message&)>;
    // Runs the request that start makes of the engine to its end, or until onMessage
    // returns false, which stops it there.
    bool Run(const std::function<bool()>& start, const OnMessage& onMessage = {});
    Engine& Device() { return engine_; }

    DeviceData Data();
    WriteStatusTable WriteStatuses();

    // Where the session's writes and journal reads are recorded; none records nothing.
    CliHistory* history = nullptr;

private:
    // Pumps until the request ends, or until onMessage returns false, which stops it there.
    bool Pump(const OnMessage& onMessage);

    QueuedPoster poster_;
    Engine engine_;
    std::chrono::milliseconds silenceLimit_;
    bool interrupted_ = false;
};
