#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// An event that stays signalled from Set until Reset; every waiter sees it. The worker's
// stop request: the user-interface thread sets it, the worker tests it at each request
// boundary and waits on it between cycles.
class ManualResetEvent {
public:
    void Set();
    void Reset();
    bool IsSet() const;
    // True when the event is set or becomes set within the given time.
    bool WaitFor(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool set_ = false;
};
