#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "device/message_poster.h"

// The message pump of a program without windows: every message posted to its one handle is
// queued, and the main thread takes them in order, waiting for the next one.
class QueuedPoster : public MessagePoster {
public:
    // The handle the program registers with the engine.
    static constexpr WindowHandle kHandle = 1;

    struct Message {
        uint32_t message;
        intptr_t wParam;
        intptr_t lParam;
    };

    bool Post(WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam) override;
    // The oldest message, waiting at most limit for one to arrive.
    std::optional<Message> Next(std::chrono::milliseconds limit);

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Message> queue_;
};
