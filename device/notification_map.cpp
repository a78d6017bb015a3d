/*
 * Keeps a list of window handles per message number and posts to them in turn, with one lock over
 * registering, unregistering and posting.
 */
#include "device/notification_map.h"

#include <algorithm>

void NotificationMap::Register(WindowHandle handle, uint32_t message) {
    TCsLock lock(registryLock);
    auto& handles = registry[message];
    // A second registration is ignored, since a handle listed twice would get each message twice.
    if (std::find(handles.begin(), handles.end(), handle) == handles.end()) {
        handles.push_back(handle);
    }
}

void NotificationMap::Unregister(WindowHandle handle) {
    TCsLock lock(registryLock);
    for (auto& [message, handles] : registry) {
        std::erase(handles, handle);
    }
}

void NotificationMap::Post(uint32_t message, intptr_t wParam, intptr_t lParam) {
    TCsLock lock(registryLock);
    auto found = registry.find(message);
    if (found == registry.end()) {
        return;
    }
    for (WindowHandle handle : found->second) {
        poster_.Post(handle, message, wParam, lParam);
    }
}
