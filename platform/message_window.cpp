/*
 * Registers the window for a handle while it lives and passes messages posted to that handle on to
 * OnMessage.
 */
#include "platform/message_window.h"

#include "platform/window_handles.h"

MessageWindow::MessageWindow(QWidget* parent)
    : QFrame(parent), handle_(window_handles::Add(this)) {}

MessageWindow::~MessageWindow() {
    window_handles::Remove(handle_);
}

bool MessageWindow::event(QEvent* event) {
    if (event->type() == PostedMessageEvent::EventType()) {
        window_handles::AwaitPosters();  // the event was made on the posting thread
        const auto* posted = static_cast<PostedMessageEvent*>(event);
        OnMessage(posted->message, posted->wParam, posted->lParam);
        // The event counts as handled whatever OnMessage returned.
        return true;
    }
    return QFrame::event(event);
}
