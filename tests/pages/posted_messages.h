#pragma once

#include <QObject>
#include <cstdint>
#include <vector>

#include "platform/window_handles.h"

// Stands for the window a panel notifies: keeps every message posted to its handle.
class PostedMessages : public QObject {
public:
    struct Message {
        uint32_t number = 0;
        intptr_t wParam = 0;
        intptr_t lParam = 0;
        bool operator==(const Message&) const = default;
    };

    PostedMessages() : handle(window_handles::Add(this)) {}
    ~PostedMessages() override { window_handles::Remove(handle); }

    bool event(QEvent* event) override {
        window_handles::AwaitPosters();  // the event was made on the posting thread
        if (event->type() == PostedMessageEvent::EventType()) {
            const auto* posted = static_cast<PostedMessageEvent*>(event);
            received.push_back({posted->message, posted->wParam, posted->lParam});
            return true;
        }
        return QObject::event(event);
    }

    const WindowHandle handle;
    std::vector<Message> received;
};
