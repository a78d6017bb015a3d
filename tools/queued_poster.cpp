/*
 * Hands messages from posting threads to a waiting one through a queue under a mutex; a post to
 * another handle is refused.
 */
#include "tools/queued_poster.h"

bool QueuedPoster::Post(WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (handle != kHandle) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({message, wParam, lParam});
    }
    arrived_.notify_one();
    return true;
}

std::optional<QueuedPoster::Message> QueuedPoster::Next(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The condition also covers messages queued before the wait and spurious wake-ups.
    if (!arrived_.wait_for(lock, limit, [this] { return !queue_.empty(); })) {
        return std::nullopt;
    }
    const Message next = queue_.front();
    queue_.pop_front();
    return next;
}
