#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "device/engine_state.h"
#include "device/message_poster.h"
#include "resources/window_messages.h"

// Records every message posted to a live handle; handles marked closed refuse posts, as a
// destroyed window would.
class RecordingPoster : public MessagePoster {
public:
    struct Posted {
        WindowHandle handle;
        uint32_t message;
        intptr_t wParam;
        intptr_t lParam;
        bool operator==(const Posted&) const = default;
    };

    bool Post(WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam) override {
        if (onPost_) {
            onPost_(message);
        }
        std::lock_guard lock(mutex_);
        if (closed_.contains(handle)) {
            return false;
        }
        posted_.push_back({handle, message, wParam, lParam});
        arrived_.notify_all();
        return true;
    }

    // Runs on the posting thread before each post is recorded: a test acts at a chosen step
    // of an operation. Set it before the operation starts.
    void OnPost(std::function<void(uint32_t message)> onPost) { onPost_ = std::move(onPost); }

    void Close(WindowHandle handle) {
        std::lock_guard lock(mutex_);
        closed_.insert(handle);
    }
    void Reopen(WindowHandle handle) {
        std::lock_guard lock(mutex_);
        closed_.erase(handle);
    }
    std::vector<Posted> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(posted_, {});
    }
    // Waits until message has been posted count times in all. The bound only keeps a
    // broken build from hanging; no test relies on how long this takes.
    bool WaitFor(uint32_t message, size_t count = 1) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::minutes(1), [&] {
            return std::ranges::count(posted_, message, &Posted::message) >=
                   static_cast<std::ptrdiff_t>(count);
        });
    }
    // The message numbers posted so far, in order, without taking them.
    std::vector<uint32_t> Messages() const {
        std::lock_guard lock(mutex_);
        std::vector<uint32_t> numbers;
        for (const auto& posted : posted_) {
            numbers.push_back(posted.message);
        }
        return numbers;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::set<WindowHandle> closed_;
    std::vector<Posted> posted_;
    std::function<void(uint32_t)> onPost_;
};

// The notice that engineState went from one state to another, as the engine posts it.
inline RecordingPoster::Posted EngineStatePosted(WindowHandle handle, EngineState from,
                                                 EngineState to) {
    return {handle, MSG_ENGINE_STATE, MessageParamOf(from), MessageParamOf(to)};
}
