/*
 * Turns a dialog template into a live Qt window and funnels user input into a few virtual hooks.
 * Construction sizes the window and creates the controls, which are then found by template id;
 * DoModal or Create runs OnInitDialog once before the window is shown. In a top-level dialog,
 * Escape and the close box become OnCommand(IDCANCEL), and the base OnCommand passes IDOK and
 * IDCANCEL on to OnOK and OnCancel. EndDialog does the closing. Timers and posted messages arrive
 * as Qt events and are routed to OnTimer and OnMessage.
 */
#include "platform/dialog_window.h"
#include "platform/utf8_text.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>

#include "platform/dialog_builder.h"
#include "platform/prompts.h"
#include "platform/window_handles.h"
#include "resources/dialogs/dialog_ids.h"

namespace {}  // namespace

DialogWindow::DialogWindow(const DialogTemplate& layout, QWidget* parent, Kind kind)
    : DialogWindow(layout, parent, kind, DeferBuild{}) {
    BuildControls();
}

// layout_ is a reference, so the template must outlive the dialog.
DialogWindow::DialogWindow(const DialogTemplate& layout, QWidget* parent, Kind kind, DeferBuild)
    : QDialog(parent, kind == Kind::Child ? Qt::Widget : Qt::Dialog),
      layout_(layout),
      kind_(kind),
      handle_(window_handles::Add(this)),
      font_(Utf8(layout.fontFamily), layout.fontPoints) {
    setFont(font_);
    // Both base sizes must be set before the pixel conversions below read them; until then they
    // are 0.
    const DialogUnits units = DialogUnitsOf(font_);
    baseWidth_ = units.baseWidth;
    baseHeight_ = units.baseHeight;
    setWindowTitle(Utf8(layout.caption));
    const QSize size(DialogUnitsToPixelsX(layout.cx), DialogUnitsToPixelsY(layout.cy));
    if (kind == Kind::TopLevel) {
        setFixedSize(size);
    } else {
        // QDialog makes itself a window whatever the flags; a child dialog is a plain widget.
        setWindowFlags(Qt::Widget);
        resize(size);
        // A child dialog waits hidden and disabled until its owner activates it.
        setEnabled(false);
        hide();
    }
}

DialogWindow::~DialogWindow() {
    window_handles::Remove(handle_);
}

void DialogWindow::BuildControls() {
    ControlMaker maker(
        this, [this](int id) { OnCommand(id); }, [this](int id) { OnChange(id); });
    const DialogUnits units{baseWidth_, baseHeight_};
    for (const ControlTemplate& control : layout_.controls) {
        QWidget* widget = CreateCustomControl(control);
        if (widget == nullptr) {
            widget = maker.Make(control);
        } else {
            ControlMaker::Adopt(control, widget);
        }
        QRect area = units.ToPixels(control.x, control.y, control.cx, control.cy);
        // A zero extent takes the widget's preferred size on that axis alone: cx = 0 with cy = 14
        // gives the sizeHint width and keeps the height of 14 units.
        if (control.cx == 0 || control.cy == 0) {
            const QSize natural = widget->sizeHint();
            area.setSize({control.cx == 0 ? natural.width() : area.width(),
                          control.cy == 0 ? natural.height() : area.height()});
        }
        widget->setGeometry(area);
        // Of several controls sharing an id, only the last stays reachable through Control().
        controls_[control.id] = widget;
    }
}

QWidget* DialogWindow::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

// QAbstractButton covers push, radio and check buttons alike. An unknown id gives a null control,
// on which every cast fails, so the result is an empty string.
QString DialogWindow::ControlText(int id) const {
    QWidget* control = Control(id);
    if (auto* edit = dynamic_cast<QLineEdit*>(control)) {
        return edit->text();
    }
    if (auto* label = dynamic_cast<QLabel*>(control)) {
        return label->text();
    }
    if (auto* button = dynamic_cast<QAbstractButton*>(control)) {
        return button->text();
    }
    if (auto* combo = dynamic_cast<QComboBox*>(control)) {
        return combo->currentText();
    }
    if (auto* text = dynamic_cast<QPlainTextEdit*>(control)) {
        return text->toPlainText();
    }
    return {};
}

void DialogWindow::SetControlText(int id, const QString& text) {
    QWidget* control = Control(id);
    if (auto* edit = dynamic_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* label = dynamic_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = dynamic_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* combo = dynamic_cast<QComboBox*>(control)) {
        // On a non-editable list this selects the matching entry and changes nothing when there is
        // none.
        combo->setCurrentText(text);
    } else if (auto* plain = dynamic_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(text);
    }
}

void DialogWindow::EnableControl(int id, bool enable) {
    if (QWidget* control = Control(id)) {
        control->setEnabled(enable);
    }
}

// With first = 10, last = 12 and checkId = 11, buttons 10 and 12 are cleared and 11 is checked.
// Ids without a button are skipped, so the range may have gaps.
void DialogWindow::CheckRadioButton(int first, int last, int checkId) {
    for (int id = first; id <= last; ++id) {
        auto* button = ControlAs<QAbstractButton>(id);
        if (button == nullptr) {
            continue;
        }
        QButtonGroup* group = button->group();
        const bool exclusive = group != nullptr && group->exclusive();
        if (exclusive) {
            group->setExclusive(false);  // an exclusive group keeps one button checked
        }
        button->setChecked(id == checkId);
        if (exclusive) {
            group->setExclusive(true);
        }
    }
}

bool DialogWindow::IsChecked(int id) const {
    const auto* button = ControlAs<QAbstractButton>(id);
    return button != nullptr && button->isChecked();
}

void DialogWindow::Initialise() {
    if (!initialised_) {
        // Set before the hook, so a nested call from OnInitDialog does not run it again.
        initialised_ = true;
        OnInitDialog();
    }
}

int DialogWindow::DoModal() {
    // Cleared before Initialise, not after: OnInitDialog may call EndDialog, and the check below
    // must still see that to return the stored result without running the dialog.
    ended_ = false;
    Initialise();
    if (ended_) {
        return result();
    }
    return CurrentPrompts().RunModal(*this);
}

void DialogWindow::Create() {
    Initialise();
    if (kind_ == Kind::TopLevel && !ended_) {
        show();
    }
}

void DialogWindow::EndDialog(int result) {
    ended_ = true;
    // While this is set, accept() or reject() called during done(), for instance by a slot on
    // finished(), is ignored instead of becoming another OnCommand.
    ending_ = true;
    done(result);
    ending_ = false;
}

void DialogWindow::SetTimer(int id, int milliseconds) {
    // Stops a running timer of this id first; otherwise its Qt id would be overwritten and the old
    // timer would tick on with no way to stop it by id.
    KillTimer(id);
    timers_[id] = startTimer(milliseconds);
}

void DialogWindow::KillTimer(int id) {
    const auto found = timers_.find(id);
    if (found != timers_.end()) {
        killTimer(found->second);
        timers_.erase(found);
    }
}

int DialogWindow::DialogUnitsToPixelsX(int units) const {
    return DialogUnits{baseWidth_, baseHeight_}.X(units);
}

int DialogWindow::DialogUnitsToPixelsY(int units) const {
    return DialogUnits{baseWidth_, baseHeight_}.Y(units);
}

bool DialogWindow::OnMessage(uint32_t /*message*/, intptr_t /*wParam*/, intptr_t /*lParam*/) {
    return false;
}

void DialogWindow::OnCommand(int id) {
    if (id == IDOK) {
        OnOK();
    } else if (id == IDCANCEL) {
        OnCancel();
    }
}

void DialogWindow::OnCancel() {
    if (kind_ == Kind::TopLevel) {
        EndDialog(IDCANCEL);
    }
}

void DialogWindow::customEvent(QEvent* event) {
    // The event was made on the posting thread: meet it at the table's lock before reading.
    window_handles::AwaitPosters();
    if (event->type() == PostedMessageEvent::EventType()) {
        const auto* posted = static_cast<PostedMessageEvent*>(event);
        OnMessage(posted->message, posted->wParam, posted->lParam);
    }
}

void DialogWindow::timerEvent(QTimerEvent* event) {
    for (const auto& [id, qtId] : timers_) {
        if (qtId == event->timerId()) {
            // Return straight after the hook: OnTimer may call SetTimer or KillTimer, which change
            // timers_ and can invalidate the loop's iterator.
            OnTimer(id);
            return;
        }
    }
    QDialog::timerEvent(event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool enter =
        (key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier;
    if (enter && PressDefaultButton()) {
        event->accept();
        return;
    }
    if (kind_ == Kind::Child &&
        (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Inside a page these keys belong to the page, never to the window around it.
        event->accept();
        return;
    }
    // Escape is accepted even when it does not cancel, because QDialog's own handling would call
    // reject() and so send IDCANCEL anyway.
    if (key == Qt::Key_Escape) {
        if (escapeCancels_) {
            OnCommand(IDCANCEL);
        }
        event->accept();
        return;
    }
    if (enter) {
        OnCommand(IDOK);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only the window's own buttons: a page's default button is no default of the window
// around it.
bool DialogWindow::PressDefaultButton() {
    for (auto* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isDefault() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

void DialogWindow::changeEvent(QEvent* event) {
    // isEnabled() is the effective state, so disabling the parent reaches OnEnable too. The
    // constructor's own setEnabled(false) calls only the base OnEnable, as the derived part does
    // not exist yet.
    if (event->type() == QEvent::EnabledChange && kind_ == Kind::Child) {
        OnEnable(isEnabled());
    }
    QDialog::changeEvent(event);
}

// The window's close box and the desktop's own closing arrive here as IDCANCEL.
void DialogWindow::reject() {
    // QDialog::reject() is not called, so the window stays open unless the command handling
    // reaches EndDialog; an OnCancel override can thus refuse to close.
    if (!ending_) {
        OnCommand(IDCANCEL);
    }
}

void DialogWindow::accept() {
    if (!ending_) {
        OnCommand(IDOK);
    }
}
