#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

#include "app/common_text_draw.h"
#include "app/stopwatch.h"
#include "platform/dialog_window.h"

// The stopwatch: a modeless window that shows the elapsed time as large as fits, drawn
// off-screen and copied when painted. ESC and the close box destroy it; whoever keeps a
// pointer to it holds a QPointer.
class TimerDlg : public DialogWindow {
public:
    // A 32-bit millisecond tick count; it wraps.
    using TickSource = std::function<uint32_t()>;
    static uint32_t SystemTicks();

    explicit TimerDlg(QWidget* parent, TickSource ticks = SystemTicks);

    // Shows the window with its top-left corner at position, stopped at 00:00.
    void OpenStopwatch(const QPoint& position);
    void StartStopwatch();
    void StopStopwatch();
    void ResetStopwatch();

    bool Running() const { return stopwatch_.Running(); }
    const QString& DisplayText() const { return text_; }
    const QImage& Image() const { return image_; }

    static constexpr int kTickTimer = 100;
    static constexpr int kTickMs = 500;

protected:
    void OnCommand(int id) override;
    void OnTimer(int id) override;
    void OnCancel() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateButtons();
    void Refresh();

    TickSource ticks_;
    Stopwatch stopwatch_;
    QString text_;
    QRect area_;  // the drawing area in client coordinates
    QImage image_;
    TCommonTextDraw textDraw_{200};
};
