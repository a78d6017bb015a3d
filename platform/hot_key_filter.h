#pragma once

#include <QObject>
#include <cstdint>

#include "device/message_poster.h"
#include "resources/window_messages.h"

class QWidget;

inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_F1 = 112;
inline constexpr int VK_F2 = 113;

// The virtual key code of a Qt key among ESC, F1 and F2, else 0.
int HotKeyCode(int qtKey);

// Watches the key presses of the application and posts MSG_HOTKEY to the target window for
// ESC, F1 and F2 pressed in the main window, whichever of its pages or editors has the focus.
// A key pressed in another window (a dialog, a message box, a file dialog, the stopwatch)
// or while a modal window is open is that window's own. The key is still delivered as usual.
class HotKeyFilter : public QObject {
public:
    HotKeyFilter(QWidget& mainWindow, WindowHandle target)
        : mainWindow_(mainWindow), target_(target) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InMainWindow(const QObject* watched) const;

    QWidget& mainWindow_;
    WindowHandle target_;
};
