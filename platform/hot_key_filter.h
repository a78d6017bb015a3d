#pragma once

#include <QObject>
#include <cstdint>

#include "device/message_poster.h"
#include "resources/window_messages.h"

inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_F1 = 112;
inline constexpr int VK_F2 = 113;

// The virtual key code of a Qt key among ESC, F1 and F2, else 0.
int HotKeyCode(int qtKey);

// Watches every key press of the application, whatever has the focus, and posts MSG_HOTKEY
// to the target window for ESC, F1 and F2. The key is still delivered as usual.
class HotKeyFilter : public QObject {
public:
    explicit HotKeyFilter(WindowHandle target) : target_(target) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowHandle target_;
};
