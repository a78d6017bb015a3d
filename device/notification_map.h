#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "device/message_poster.h"
#include "modbus/critical_section.h"

// The windows registered per message number. Posting goes to every handle of the number
// in registration order; a handle whose window is gone is skipped and kept, so a window
// that forgot to unregister costs nothing but a failed post.
class NotificationMap {
public:
    explicit NotificationMap(MessagePoster& poster) : poster_(poster) {}
    virtual ~NotificationMap() = default;
    NotificationMap(const NotificationMap&) = delete;
    NotificationMap& operator=(const NotificationMap&) = delete;

    void Register(WindowHandle handle, uint32_t message);
    void Unregister(WindowHandle handle);
    void Post(uint32_t message, intptr_t wParam, intptr_t lParam);

private:
    MessagePoster& poster_;
    // Lists are created on first registration and never removed.
    std::map<uint32_t, std::vector<WindowHandle>> registry;
    TCriticalSection registryLock;
};
