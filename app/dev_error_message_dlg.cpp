/*
 * Shows the sensor's current errors as a list in a small window above its owner. The window
 * registers with the engine for sensor data messages, and each one makes Refresh compare the new
 * error mask with the last one shown. The destructor ends the registration.
 */
#include "app/dev_error_message_dlg.h"

#include <QListWidget>
#include <algorithm>

#include "app/sensor_errors.h"
#include "device/engine.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/dev_error_message_layout.h"
#include "resources/window_messages.h"

using dev_error_message_dialog::kErrorList;

DevErrorMessageDlg::DevErrorMessageDlg(Engine& engine, QWidget* parent)
    : DialogWindow(kDevErrorMessageDialogTemplate, parent), engine_(engine) {}

DevErrorMessageDlg::~DevErrorMessageDlg() {
    engine_.Unregister(Handle());
}

QPoint DevErrorMessageDlg::PlaceAbove(const QRect& ownerFrame, const QSize& frameSize) {
    // With the owner's top at 300 and a frame 200 high, the window goes to 100. With the top at
    // 120 the result would be -80, so 0 is used and the window covers part of its owner.
    return {ownerFrame.left(), std::max(0, ownerFrame.top() - frameSize.height())};
}

void DevErrorMessageDlg::OpenAbove(const QRect& ownerFrame) {
    Create();
    // The frame size is read after Create and the window is moved before it is shown, so it
    // doesn't appear elsewhere first.
    move(PlaceAbove(ownerFrame, frameGeometry().size()));
    setEnabled(true);
    show();
}

void DevErrorMessageDlg::OnInitDialog() {
    engine_.Register(Handle(), MSG_SENSOR_DATA);
    // The mask and the list are reset together, because Refresh leaves the list alone when the new
    // mask is also 0.
    lastMask_ = 0;
    ControlAs<QListWidget>(kErrorList)->clear();
    Refresh();
}

bool DevErrorMessageDlg::OnMessage(uint32_t message, intptr_t /*wParam*/, intptr_t /*lParam*/) {
    if (message != MSG_SENSOR_DATA) {
        return false;
    }
    Refresh();
    return true;
}

void DevErrorMessageDlg::OnCancel() {
    hide();
    // Deletion waits for the event loop, so the handler that called this can still finish.
    deleteLater();
}

void DevErrorMessageDlg::Refresh() {
    SensorData copy;
    {
        // The inner block releases engineData right after the copy, before the list is touched.
        auto engineData = engine_.Data();
        copy = engineData->sensorData;
    }
    const uint32_t mask = ErrorMask(copy);
    if (mask == lastMask_) {
        return;
    }
    lastMask_ = mask;
    auto* list = ControlAs<QListWidget>(kErrorList);
    list->clear();
    for (std::string_view line : ErrorTexts(mask)) {
        list->addItem(Utf8(line));
    }
}
