#pragma once

#include <QEvent>
#include <QObject>
#include <cstdint>

#include "device/message_poster.h"

// A message posted to a window: the number and its two arguments, delivered on the
// window's thread as one custom event type.
class PostedMessageEvent : public QEvent {
public:
    PostedMessageEvent(uint32_t number, intptr_t first, intptr_t second)
        : QEvent(EventType()), message(number), wParam(first), lParam(second) {}

    static QEvent::Type EventType();

    const uint32_t message;
    const intptr_t wParam;
    const intptr_t lParam;
};

// The process-wide table of window handles. A handle is never reused; it is removed before
// its window dies, under the same lock that posting holds, so no thread posts to a dead
// window.
namespace window_handles {

WindowHandle Add(QObject* window);
void Remove(WindowHandle handle);
// False when the handle names no window.
bool Post(WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam);
// Takes and releases the table's lock, so that what a poster wrote into a message before
// posting it is seen by the receiver through a lock of ours, not only through the event
// queue's lock inside Qt, which thread checkers do not see.
void AwaitPosters();

}  // namespace window_handles

// Posts through the handle table into the windows' event loop; any thread may post.
class QtMessagePoster : public MessagePoster {
public:
    bool Post(WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam) override {
        return window_handles::Post(handle, message, wParam, lParam);
    }
};
