/*
 * Maps counted handles to live objects, so a thread can post to a window without holding its
 * pointer. One mutex guards the map and the counter.
 */
#include "platform/window_handles.h"

#include <QCoreApplication>
#include <map>
#include <mutex>

namespace {

struct HandleTable {
    std::mutex mutex;
    std::map<WindowHandle, QObject*> windows;
    WindowHandle next = 1;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

QEvent::Type PostedMessageEvent::EventType() {
    // Each registration returns a new number, so the first is kept for senders and receivers to
    // agree on.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

namespace window_handles {

WindowHandle Add(QObject* window) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const WindowHandle handle = table.next++;
    table.windows.emplace(handle, window);
    return handle;
}

void Remove(WindowHandle handle) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.windows.erase(handle);
}

bool Post(WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.windows.find(handle);
    if (found == table.windows.end()) {
        return false;
    }
    // Posting under the lock keeps Remove from finishing between the lookup and the post. Qt's
    // queue owns the event from here.
    QCoreApplication::postEvent(found->second, new PostedMessageEvent(message, wParam, lParam));
    return true;
}

void AwaitPosters() {
    std::lock_guard lock(Table().mutex);
}

}  // namespace window_handles
