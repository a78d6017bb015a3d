#pragma once

#include <QRect>
#include <cstdint>

#include "platform/dialog_window.h"

class Engine;

// Lists the faults the sensor reports in its error-register texts, one line per error bit.
// It follows MSG_SENSOR_DATA while it exists and rewrites the list only when the errors
// change. ESC and the close box destroy it; whoever keeps a pointer to it holds a QPointer.
class DevErrorMessageDlg : public DialogWindow {
public:
    DevErrorMessageDlg(Engine& engine, QWidget* parent);
    ~DevErrorMessageDlg() override;

    // Creates and shows the window directly above its owner's frame.
    void OpenAbove(const QRect& ownerFrame);
    // Same left edge as the owner's frame, bottom on its top edge, top not above the screen.
    static QPoint PlaceAbove(const QRect& ownerFrame, const QSize& frameSize);

    uint32_t LastMask() const { return lastMask_; }

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;

protected:
    void OnInitDialog() override;
    void OnCancel() override;

private:
    void Refresh();

    Engine& engine_;
    uint32_t lastMask_ = 0;
};
