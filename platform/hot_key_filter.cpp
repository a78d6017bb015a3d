#include "platform/hot_key_filter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include "platform/window_handles.h"

int HotKeyCode(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_F1:
            return VK_F1;
        case Qt::Key_F2:
            return VK_F2;
        default:
            return 0;
    }
}

bool HotKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // A key press passes the filter once at its window and again at each widget it is
    // offered to; the window sees each press exactly once. Messages posted from other
    // threads go to widgets, so their events are never read here.
    if (event->type() == QEvent::KeyPress && InMainWindow(watched)) {
        const int code = HotKeyCode(static_cast<QKeyEvent*>(event)->key());
        if (code != 0) {
            window_handles::Post(target_, MSG_HOTKEY, code, 0);
        }
    }
    return false;
}

bool HotKeyFilter::InMainWindow(const QObject* watched) const {
    if (!watched->isWindowType() || watched != mainWindow_.windowHandle()) {
        return false;
    }
    const QWidget* modal = QApplication::activeModalWidget();
    return (modal == nullptr || modal == &mainWindow_) &&
           QApplication::activePopupWidget() == nullptr;
}
