/*
 * Runs a stopwatch window whose time comes from an injected tick source. Button commands and a
 * periodic timer pass the current tick to the stopwatch, and Refresh then draws its text into an
 * image that paintEvent copies to the screen. OpenStopwatch must run first, as it creates the
 * controls and the image.
 */
#include "app/timer_dlg.h"

#include <QPainter>
#include <chrono>
#include <utility>

#include "platform/utf8_text.h"
#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/timer_layout.h"

using namespace timer_dialog;

// The steady clock ignores changes of the system time. The cast keeps the low 32 bits, so the
// count wraps after 2^32 ms, about 49.7 days.
uint32_t TimerDlg::SystemTicks() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The stopwatch reads the member ticks_, not the moved-from parameter, which relies on ticks_
// being declared before stopwatch_.
TimerDlg::TimerDlg(QWidget* parent, TickSource ticks)
    : DialogWindow(kTimerDialogTemplate, parent), ticks_(std::move(ticks)), stopwatch_(ticks_()) {}

void TimerDlg::OpenStopwatch(const QPoint& position) {
    Create();
    move(position);
    setEnabled(true);
    show();
    area_ = Control(kDrawingArea)->geometry();
    image_ = QImage(area_.size(), QImage::Format_RGB32);
    stopwatch_ = Stopwatch(ticks_());
    Refresh();
    UpdateButtons();
}

void TimerDlg::StartStopwatch() {
    stopwatch_.Start(ticks_());
    UpdateButtons();
    Refresh();
    SetTimer(kTickTimer, kTickMs);
}

void TimerDlg::StopStopwatch() {
    stopwatch_.Stop(ticks_());
    UpdateButtons();
    Refresh();
    KillTimer(kTickTimer);
}

void TimerDlg::ResetStopwatch() {
    stopwatch_.Reset(ticks_());
    Refresh();
}

void TimerDlg::OnCommand(int id) {
    switch (id) {
        case kStart:
            StartStopwatch();
            break;
        case kStop:
            StopStopwatch();
            break;
        case kReset:
            ResetStopwatch();
            break;
        case IDCANCEL:
            OnCancel();
            break;
        default:  // IDOK (Enter) does nothing
            break;
    }
}

void TimerDlg::OnTimer(int id) {
    // A tick still delivered after Stop is dropped.
    if (id == kTickTimer && stopwatch_.Running()) {
        stopwatch_.Tick(ticks_());
        Refresh();
    }
}

void TimerDlg::OnCancel() {
    KillTimer(kTickTimer);
    hide();
    // Deletion waits for the event loop, so the handler that led here can still return through
    // this object.
    deleteLater();
}

void TimerDlg::UpdateButtons() {
    EnableControl(kStart, !stopwatch_.Running());
    EnableControl(kStop, stopwatch_.Running());
}

void TimerDlg::Refresh() {
    const QString text = Utf8(stopwatch_.Text());
    if (text.size() != text_.size()) {
        textDraw_.Reset();  // a longer text needs a smaller font
    }
    text_ = text;
    // Before OpenStopwatch there is no image, so only the text is kept.
    if (image_.isNull()) {
        return;
    }
    QPainter painter(&image_);
    textDraw_.DrawBox(painter, image_.rect(), text_, palette());
    update(area_);
}

void TimerDlg::paintEvent(QPaintEvent* event) {
    // The base class paints first; otherwise its background could cover the image.
    DialogWindow::paintEvent(event);
    if (!image_.isNull()) {
        QPainter painter(this);
        painter.drawImage(area_.topLeft(), image_);
    }
}
