/*
 * Drives dialogs built from templates through real widgets, keys, posted messages and timers, and
 * checks which hooks answer. ProbeWindow overrides the hooks and appends what they receive to
 * vectors, which a test then compares with the expected sequence. Clicks, edits and keys are
 * recorded before the call that causes them returns, while posted messages and timer ticks arrive
 * only when the event loop runs, so those tests wait with ProcessEventsUntil. The two layouts are
 * constant and shared, but the recorded state belongs to one window, so a test starts with empty
 * vectors by making a new one.
 */
#include "platform/dialog_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <thread>
#include <vector>

#include "platform/dialog_builder.h"
#include "platform/window_handles.h"
#include "tests/platform/gui_wait.h"

namespace {

namespace cs = control_style;
using enum ControlKind;

constexpr int kLabel = 100;
constexpr int kNumber = 101;
constexpr int kApply = 102;
constexpr int kFirstRadio = 103;
constexpr int kSecondRadio = 104;
constexpr int kRates = 105;
constexpr int kDefault = 106;

// Position and size are in dialog units, not pixels, in the order x, y, width, height. The text of
// the drop-down list is split at the newline into its entries, so "9600\n19200" gives two.
constexpr ControlTemplate kControls[] = {
    {kLabel, Static, "Скорость", 10, 10, 60, 8},
    {kNumber, Edit, "", 80, 8, 40, 13, cs::kDigits},
    {kApply, Button, "Apply", 10, 30, 50, 14},
    {kFirstRadio, Radio, "A", 10, 50, 40, 10, cs::kGroup},
    {kSecondRadio, Radio, "B", 60, 50, 40, 10},
    {kRates, DropDownList, "9600\n19200", 10, 70, 60, 40},
    {kDefault, DefaultButton, "Go", 80, 30, 50, 14},
};
constexpr DialogTemplate kLayout{
    .id = 900, .caption = "Проба", .cx = 200, .cy = 100, .controls = kControls};
// Has no default button, so Enter has nothing to press and must become IDOK. It also serves as the
// owner around a child dialog.
constexpr DialogTemplate kPlainLayout{
    .id = 901, .caption = "", .cx = 100, .cy = 50, .controls = {}};

class ProbeWindow : public DialogWindow {
public:
    explicit ProbeWindow(const DialogTemplate& layout = kLayout, Kind kind = Kind::TopLevel,
                         QWidget* parent = nullptr)
        : DialogWindow(layout, parent, kind) {}

    // The thread check is kept as a running "and": one message on a foreign thread turns
    // onUiThread false for good, whatever arrives later.
    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override {
        messages.push_back({message, wParam, lParam});
        onUiThread = onUiThread && QThread::currentThread() == thread();
        return true;
    }
    // Records the id and then lets the base class act on it, so a test can check both the command
    // and the state it leaves, such as Ended() and result().
    void OnCommand(int id) override {
        commands.push_back(id);
        DialogWindow::OnCommand(id);
    }
    void OnChange(int id) override { changes.push_back(id); }
    void OnTimer(int id) override { ticks.push_back(id); }

    struct Message {
        uint32_t number;
        intptr_t wParam;
        intptr_t lParam;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> messages;
    std::vector<int> commands;
    std::vector<int> changes;
    std::vector<int> ticks;
    // Stays true when no message arrives at all, so it means something only together with a check
    // of messages.
    bool onUiThread = true;
};

TEST(DialogWindowTest, ControlsCarryTheirIdsTextsAndDialogUnitPlaces) {
    ProbeWindow window;
    const DialogUnits units = DialogUnitsOf(window.font());
    // Rules out a font without measures: with units of zero the expected sizes below would be zero
    // as well and would prove nothing.
    EXPECT_GT(units.baseWidth, 3);
    EXPECT_GT(units.baseHeight, 8);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Проба"));
    // Four horizontal units make one base width and eight vertical units one base height. With a
    // base of 8 by 16 pixels, 200 by 100 units become 400 by 200 pixels.
    EXPECT_EQ(window.size(), QSize(200 * units.baseWidth / 4, 100 * units.baseHeight / 8));
    EXPECT_EQ(window.ControlText(kLabel), QStringLiteral("Скорость"));
    // y is 8 units, exactly one base height, and the width of 40 units is ten base widths. The
    // height of 13 units is no whole multiple, so it is multiplied first and cut once by the
    // division.
    EXPECT_EQ(window.Control(kNumber)->geometry(),
              QRect(80 * units.baseWidth / 4, units.baseHeight, 10 * units.baseWidth,
                    13 * units.baseHeight / 8));
    EXPECT_EQ(ControlIdOf(window.Control(kApply)), kApply);
    EXPECT_EQ(window.Control(999), nullptr);
    ASSERT_NE(window.ControlAs<QComboBox>(kRates), nullptr);
    EXPECT_EQ(window.ControlAs<QComboBox>(kRates)->count(), 2);
    // A combo box filled by Qt would select its first entry; here nothing is chosen until someone
    // chooses.
    EXPECT_EQ(window.ControlAs<QComboBox>(kRates)->currentIndex(), -1);
}

TEST(DialogWindowTest, DialogFontIsTheSubstituteWithCyrillicGlyphs) {
    ProbeWindow window;
    // QFontInfo tells which font is really used, where QFont would only repeat the family asked
    // for.
    EXPECT_EQ(QFontInfo(window.font()).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(QFontMetrics(window.font()).inFont(QChar(0x0416)));  // Ж
}

TEST(DialogWindowTest, ClicksArriveAsCommandsAndEditsAsChanges) {
    ProbeWindow window;
    window.ControlAs<QPushButton>(kApply)->click();
    window.ControlAs<QRadioButton>(kSecondRadio)->click();
    // Setting a text or an index from code is reported like a user's change, through OnChange and
    // not OnCommand.
    window.SetControlText(kNumber, QStringLiteral("42"));
    window.ControlAs<QComboBox>(kRates)->setCurrentIndex(1);
    EXPECT_EQ(window.commands, (std::vector<int>{kApply, kSecondRadio}));
    EXPECT_EQ(window.changes, (std::vector<int>{kNumber, kRates}));
    EXPECT_TRUE(window.IsChecked(kSecondRadio));
    EXPECT_FALSE(window.Ended());
}

// An edit of a whole number keeps what is typed and shows, while it holds no such number,
// that it refuses it and what it expects.
TEST(DialogWindowTest, WholeNumberEditsMarkWhatIsNoWholeNumber) {
    ProbeWindow window;
    window.show();
    auto* edit = window.ControlAs<QLineEdit>(kNumber);
    // Read while the field is empty; the valid "1" at the end must bring back this same colour.
    const QColor plain = edit->palette().color(QPalette::Base);
    QTest::keyClicks(edit, QStringLiteral("1,5"));
    EXPECT_EQ(edit->text(), QStringLiteral("1,5"));
    EXPECT_EQ(edit->toolTip().toStdString(), "Введите целое число, например 15");
    EXPECT_NE(edit->palette().color(QPalette::Base), plain);
    // The two presses remove "5" and then the comma, so "1,5" ends as "1" and the mark must go
    // without the field being left.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    EXPECT_TRUE(edit->toolTip().isEmpty());
    EXPECT_EQ(edit->palette().color(QPalette::Base), plain);
}

TEST(DialogWindowTest, RadioGroupCanBeClearedAndSwitched) {
    ProbeWindow window;
    window.CheckRadioButton(kFirstRadio, kSecondRadio, kFirstRadio);
    EXPECT_TRUE(window.IsChecked(kFirstRadio));
    window.ControlAs<QRadioButton>(kSecondRadio)->click();
    EXPECT_FALSE(window.IsChecked(kFirstRadio));
    // -1 matches no id in the range, so no button stays checked. Qt's exclusive radio buttons do
    // not let a click clear the checked one, so only code can reach this state.
    window.CheckRadioButton(kFirstRadio, kSecondRadio, -1);
    EXPECT_FALSE(window.IsChecked(kFirstRadio));
    EXPECT_FALSE(window.IsChecked(kSecondRadio));
}

TEST(DialogWindowTest, KeysOfATopLevelDialog) {
    struct Case {
        Qt::Key key;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {Qt::Key_Escape, {IDCANCEL}},
        {Qt::Key_Return, {kDefault}},  // the default button answers Enter
    };
    for (const Case& c : cases) {
        // A window for each key, since commands pile up and a key may end the dialog.
        ProbeWindow window;
        window.show();
        QTest::keyClick(&window, c.key);
        EXPECT_EQ(window.commands, c.commands) << c.key;
    }
    ProbeWindow plain(kPlainLayout);
    plain.show();
    QTest::keyClick(&plain, Qt::Key_Return);
    EXPECT_EQ(plain.commands, std::vector<int>{IDOK});
    EXPECT_TRUE(plain.Ended());
    EXPECT_EQ(plain.result(), IDOK);
}

TEST(DialogWindowTest, ChildDialogWaitsHiddenDisabledAndKeepsItsKeysToItself) {
    ProbeWindow owner(kPlainLayout);
    ProbeWindow child(kLayout, DialogWindow::Kind::Child, &owner);
    // Creating the child neither shows nor enables it. The test does both itself below, because a
    // disabled widget takes no keys.
    child.Create();
    EXPECT_FALSE(child.isEnabled());
    EXPECT_TRUE(child.isHidden());
    owner.show();
    child.setEnabled(true);
    child.show();
    QTest::keyClick(&child, Qt::Key_Escape);
    EXPECT_TRUE(child.commands.empty());
    EXPECT_TRUE(owner.commands.empty());
    EXPECT_FALSE(owner.Ended());
    // Enter presses the page's own default button and goes no further.
    QTest::keyClick(&child, Qt::Key_Return);
    EXPECT_EQ(child.commands, std::vector<int>{kDefault});
    EXPECT_TRUE(owner.commands.empty());
    // The page's default button is none of the window around it.
    QTest::keyClick(&owner, Qt::Key_Return);
    EXPECT_EQ(owner.commands, std::vector<int>{IDOK});
    EXPECT_EQ(child.commands, std::vector<int>{kDefault});
}

TEST(DialogWindowTest, ClosingTheWindowIsCancel) {
    ProbeWindow window;
    window.show();
    window.close();
    EXPECT_EQ(window.commands, std::vector<int>{IDCANCEL});
    EXPECT_EQ(window.result(), IDCANCEL);
}

TEST(DialogWindowTest, MessagesPostedFromAnotherThreadArriveInOrderOnTheWindowsThread) {
    ProbeWindow window;
    const WindowHandle handle = window.Handle();
    QtMessagePoster poster;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(poster.Post(handle, 4124 + i, i, -i));
        }
    });
    // All three posts are finished here, yet none may have been delivered, as this thread has not
    // run its event loop since.
    worker.join();
    EXPECT_TRUE(window.messages.empty());  // posted, not sent
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.messages.size() == 3; }));
    EXPECT_EQ(window.messages,
              (std::vector<ProbeWindow::Message>{{4124, 0, 0}, {4125, 1, -1}, {4126, 2, -2}}));
    EXPECT_TRUE(window.onUiThread);
}

TEST(DialogWindowTest, HandleOfADestroyedWindowTakesNoMessages) {
    QtMessagePoster poster;
    WindowHandle handle = 0;
    {
        ProbeWindow window;
        handle = window.Handle();
        // Still queued when the window goes out of scope, so destruction has to cope with an
        // undelivered message.
        EXPECT_TRUE(poster.Post(handle, 4024, 0, 1));
    }
    EXPECT_FALSE(poster.Post(handle, 4024, 0, 1));
    ProbeWindow next;
    EXPECT_NE(next.Handle(), handle);  // handles are not reused
}

TEST(DialogWindowTest, TimersTickByIdUntilKilled) {
    ProbeWindow window;
    // An interval of 0 fires whenever the event loop has nothing else to do, so the test needs no
    // real waiting time.
    window.SetTimer(7, 0);
    window.SetTimer(8, 0);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return std::ranges::count(window.ticks, 7) >= 2 && std::ranges::count(window.ticks, 8);
    }));
    window.KillTimer(7);
    // Old ticks are dropped after the kill. Three new ones from timer 8 then show that the loop
    // turned often enough for timer 7 to have ticked, had it been alive.
    window.ticks.clear();
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.ticks.size() >= 3; }));
    EXPECT_EQ(std::ranges::count(window.ticks, 7), 0);
}

}  // namespace
