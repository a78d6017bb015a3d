/*
 * Checks that an event filter on the application posts a message for a hot key while the focused
 * editor still receives that key. A press passes the application's filter first and then
 * PressCounter on the editor, which counts what was let through. The posted message reaches
 * HotKeyTarget when events are processed, so the test does that before it compares.
 */
#include "platform/hot_key_filter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <vector>

#include "platform/dialog_window.h"
#include "tests/platform/gui_wait.h"

namespace {

constexpr ControlTemplate kControls[] = {{500, ControlKind::Edit, "", 10, 10, 80, 13}};
constexpr DialogTemplate kLayout{
    .id = 910, .caption = "", .cx = 120, .cy = 40, .controls = kControls};
constexpr DialogTemplate kTargetLayout{
    .id = 911, .caption = "", .cx = 60, .cy = 40, .controls = {}};

class HotKeyTarget : public DialogWindow {
public:
    HotKeyTarget() : DialogWindow(kTargetLayout, nullptr) {}
    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override {
        // Other messages, and a hot key with an lParam other than 0, are not recorded, so they
        // would show as a missing key.
        if (message == MSG_HOTKEY && lParam == 0) {
            keys.push_back(static_cast<int>(wParam));
        }
        return true;
    }
    std::vector<int> keys;
};

// Counts the presses that reach a widget.
class PressCounter : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        presses += event->type() == QEvent::KeyPress ? 1 : 0;
        return false;
    }
    int presses = 0;
};

TEST(HotKeyFilterTest, PostsOncePerHotKeyFromAFocusedEditorWithoutSwallowingIt) {
    struct Case {
        Qt::Key key;
        int code;  // 0: no message
    };
    const Case cases[] = {
        {Qt::Key_Escape, 27}, {Qt::Key_F1, 112}, {Qt::Key_F2, 113}, {Qt::Key_F3, 0}, {Qt::Key_A, 0},
    };
    HotKeyTarget target;
    DialogWindow window(kLayout, nullptr);
    HotKeyFilter filter(window, target.Handle());
    qApp->installEventFilter(&filter);
    // Escape is the first key sent; if it cancelled the window, the later keys would have no
    // editor to reach.
    window.SetEscapeCancels(false);
    window.show();
    // Focus takes effect only in the active window, so this comes before setFocus.
    QApplication::setActiveWindow(&window);
    auto* edit = window.ControlAs<QLineEdit>(500);
    edit->setFocus();
    PressCounter counter;
    edit->installEventFilter(&counter);
    for (const Case& c : cases) {
        target.keys.clear();
        counter.presses = 0;
        // The key enters at the native window, and Qt then passes it on to the editor. An
        // application filter can see both steps, yet only one message may come out.
        QTest::keyClick(window.windowHandle(), c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.presses, 1) << c.key;  // the editor still receives the key
        EXPECT_EQ(target.keys, c.code == 0 ? std::vector<int>{} : std::vector<int>{c.code})
            << c.key;
    }
    qApp->removeEventFilter(&filter);
}

}  // namespace
