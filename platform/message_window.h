#pragma once

#include <QFrame>
#include <cstdint>

#include "device/message_poster.h"

// A plain child window (not made from a dialog template) that takes posted messages through
// a window handle of its own.
class MessageWindow : public QFrame {
public:
    explicit MessageWindow(QWidget* parent);
    ~MessageWindow() override;

    WindowHandle Handle() const { return handle_; }

    virtual bool OnMessage(uint32_t /*message*/, intptr_t /*wParam*/, intptr_t /*lParam*/) {
        return false;
    }

protected:
    bool event(QEvent* event) override;

private:
    const WindowHandle handle_;
};
