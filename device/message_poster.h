#pragma once

#include <cstdint>

// An opaque window handle: the desktop layer maps it to a window, the core only stores it.
using WindowHandle = uintptr_t;

// Delivers a message asynchronously to a window. The desktop tool posts into its event
// loop; command-line tools and tests queue or record the messages.
class MessagePoster {
public:
    virtual ~MessagePoster() = default;
    // False when the handle no longer names a window; nothing is delivered then.
    virtual bool Post(WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam) = 0;
};
