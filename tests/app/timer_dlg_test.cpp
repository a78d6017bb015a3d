/*
 * Drives the stopwatch window through its buttons, its timer handler and its drawn image. The
 * window reads time from a variable of the fixture, so a test moves the clock and then lets the
 * handler run. One test leaves the handler to the window's real timer, and the last one follows
 * the window to its destruction.
 */
#include "app/timer_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>

#include "../platform/gui_wait.h"
#include "dialog_fixture.h"
#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/timer_layout.h"

namespace {

using namespace timer_dialog;

constexpr uint32_t kMinute = 60000;

// The stopwatch on a tick count the test moves, its timer ticked by hand.
class ManualTimerDlg : public TimerDlg {
public:
    // The clock is captured by reference, so the variable passed in has to outlive the dialog.
    explicit ManualTimerDlg(uint32_t& now) : TimerDlg(nullptr, [&now] { return now; }) {}
    using TimerDlg::OnTimer;
};

class TimerDlgTest : public testing::Test {
protected:
    void SetUp() override { timer->OpenStopwatch({40, 30}); }
    // The QPointer is null once the window has destroyed itself, and deleting null does nothing,
    // so the Escape test doesn't delete it twice.
    void TearDown() override { delete timer.data(); }

    // The clock moves before the handler runs, because the handler reads it to work out the time
    // shown.
    void Tick(uint32_t ms) {
        now += ms;
        timer->OnTimer(TimerDlg::kTickTimer);
    }
    bool Enabled(int id) { return timer->Control(id)->isEnabled(); }

    // Starts 4096 ms below 0x80000000, so the longer runs carry the count past the largest signed
    // 32-bit value.
    uint32_t now = 0x7FFFF000;
    QPointer<ManualTimerDlg> timer = new ManualTimerDlg(now);
};

TEST_F(TimerDlgTest, OpensStoppedAtZeroWhereAsked) {
    EXPECT_TRUE(timer->isVisible());
    EXPECT_EQ(timer->pos(), QPoint(40, 30));
    EXPECT_EQ(timer->DisplayText(), "00:00");
    EXPECT_TRUE(Enabled(kStart));
    EXPECT_FALSE(Enabled(kStop));
    EXPECT_EQ(timer->Image().size(), timer->Control(kDrawingArea)->size());
    Tick(5000);
    EXPECT_EQ(timer->DisplayText(), "00:00");  // not started
}

TEST_F(TimerDlgTest, CountsWhileRunningAndHoldsWhenStopped) {
    Press(*timer, kStart);
    EXPECT_FALSE(Enabled(kStart));
    EXPECT_TRUE(Enabled(kStop));
    Tick(61500);
    EXPECT_EQ(timer->DisplayText(), "01:01");
    Press(*timer, kStop);
    EXPECT_TRUE(Enabled(kStart));
    Tick(30000);
    EXPECT_EQ(timer->DisplayText(), "01:01");
}

TEST_F(TimerDlgTest, StartedStopwatchAdvancesByItsOwnTimer) {
    Press(*timer, kStart);
    // Moves the clock without calling the handler: the text can change only if the window's own
    // timer fires while events are processed.
    now += 2000;
    EXPECT_TRUE(ProcessEventsUntil([this] { return timer->DisplayText() == "00:02"; }));
}

TEST_F(TimerDlgTest, ResetWhileStoppedShowsZeroAndStartCountsFromZero) {
    Press(*timer, kStart);
    Tick(9000);
    Press(*timer, kStop);
    Press(*timer, kReset);
    EXPECT_EQ(timer->DisplayText(), "00:00");
    Press(*timer, kStart);
    Tick(2000);
    EXPECT_EQ(timer->DisplayText(), "00:02");
}

TEST_F(TimerDlgTest, ResetWhileRunningGoesOnFromZero) {
    Press(*timer, kStart);
    Tick(3 * kMinute);
    Press(*timer, kReset);
    EXPECT_TRUE(timer->Running());
    EXPECT_EQ(timer->DisplayText(), "00:00");
    Tick(1000);
    EXPECT_EQ(timer->DisplayText(), "00:01");
}

TEST_F(TimerDlgTest, HundredMinutesShowThreeMinuteDigitsInsideTheFrame) {
    Press(*timer, kStart);
    // 99 minutes 59 seconds, one second short of the step from five characters to six.
    Tick(99 * kMinute + 59000);
    EXPECT_EQ(timer->DisplayText(), "99:59");
    Tick(1000);
    EXPECT_EQ(timer->DisplayText(), "100:00");

    const QImage& image = timer->Image();
    const QRgb frame = timer->palette().color(QPalette::WindowText).rgb();
    const QRgb face = timer->palette().color(QPalette::Button).rgb();
    // The pixel checks below tell ink from background by colour, so they mean nothing if the
    // palette gives both the same one.
    ASSERT_NE(frame, face);
    EXPECT_EQ(image.pixel(0, 0), frame);
    EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), frame);
    // The text, in the frame's colour, stays off the outer columns of the area.
    int inkColumns = 0;
    // The loop stays inside the one-pixel frame, which has the colour of the text and would be
    // counted as ink. The break counts a column once, however many inked pixels it holds.
    for (int x = 1; x < image.width() - 1; ++x) {
        for (int y = 1; y < image.height() - 1; ++y) {
            if (image.pixel(x, y) == frame) {
                ++inkColumns;
                EXPECT_GT(x, 1);
                EXPECT_LT(x, image.width() - 2);
                break;
            }
        }
    }
    // Guards against an empty drawing, which would pass the margin checks in the loop without
    // testing anything.
    EXPECT_GT(inkColumns, image.width() / 3);
    EXPECT_EQ(image.pixel(1, image.height() / 2), face);
}

TEST_F(TimerDlgTest, EnterDoesNothingAndEscapeDestroysTheWindow) {
    Press(*timer, kStart);
    QTest::keyClick(timer.data(), Qt::Key_Return);
    EXPECT_TRUE(timer->isVisible());
    EXPECT_TRUE(timer->Running());
    QTest::keyClick(timer.data(), Qt::Key_Escape);
    EXPECT_FALSE(timer->isVisible());
    // Deferred deletion waits for an event loop, and none runs here, so the pending event is
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(timer.isNull());
}

}  // namespace
