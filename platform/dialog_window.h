#pragma once

#include <QDialog>
#include <QFont>
#include <cstdint>
#include <map>

#include "device/message_poster.h"
#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/dialog_template.h"

// The base of every window built from a dialog template. It owns a window handle in the
// process-wide table, so that messages posted to the handle arrive as OnMessage; button
// clicks arrive as OnCommand(id) and value changes of edits, lists and tabs as
// OnChange(id); timers are started and stopped by id and tick as OnTimer(id).
//
// A top-level dialog runs modally (DoModal) or modeless (Create); a child dialog (a tab
// page, a panel) is placed inside its parent and created hidden and disabled.
class DialogWindow : public QDialog {
public:
    enum class Kind { TopLevel, Child };

    DialogWindow(const DialogTemplate& layout, QWidget* parent, Kind kind = Kind::TopLevel);
    ~DialogWindow() override;

    WindowHandle Handle() const { return handle_; }
    int DialogId() const { return layout_.id; }

    // The control of the template with this id, or nullptr.
    QWidget* Control(int id) const;
    template <class T>
    T* ControlAs(int id) const {
        return dynamic_cast<T*>(Control(id));
    }
    // Text of a static, button, edit or drop-down list (its current entry).
    QString ControlText(int id) const;
    void SetControlText(int id, const QString& text);
    void EnableControl(int id, bool enable);
    // Checks the radio button checkId and clears the others with ids first..last; a
    // checkId outside the range clears them all.
    void CheckRadioButton(int first, int last, int checkId);
    bool IsChecked(int id) const;

    // Initialises (OnInitDialog) and runs the dialog through the current prompts.
    int DoModal();
    // Initialises and shows a modeless dialog, or a child dialog hidden and disabled.
    void Create();
    // Ends a modal dialog with a result (IDOK, IDCANCEL, ...) or closes a modeless one.
    void EndDialog(int result);
    bool Ended() const { return ended_; }

    // ESC ends a top-level dialog as IDCANCEL unless the window turns this off.
    void SetEscapeCancels(bool cancels) { escapeCancels_ = cancels; }

    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);

    // Dialog units of the template's font, in pixels.
    int DialogUnitsToPixelsX(int units) const;
    int DialogUnitsToPixelsY(int units) const;

    // Entry points for posted messages and commands; public so that tests and the window
    // that owns a page can drive them as the desktop would.
    virtual bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam);
    virtual void OnCommand(int id);

protected:
    // Called once before the dialog is shown; may end it.
    virtual void OnInitDialog() {}
    virtual void OnChange(int /*id*/) {}
    virtual void OnTimer(int /*id*/) {}
    // A child dialog became enabled (active) or disabled.
    virtual void OnEnable(bool /*enabled*/) {}
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel();
    // A control the window makes itself (a grid, a drawn area), or nullptr for the
    // standard widget of the template's kind.
    virtual QWidget* CreateCustomControl(const ControlTemplate& /*control*/) { return nullptr; }

    void customEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;
    void accept() override;

    // Builds the template's controls; the constructor of a window with custom controls
    // calls it itself (virtual calls do not reach it from the base constructor).
    void BuildControls();
    // When the derived window builds its controls itself.
    struct DeferBuild {};
    DialogWindow(const DialogTemplate& layout, QWidget* parent, Kind kind, DeferBuild);

private:
    void Initialise();
    // Enter presses the window's enabled default button, where it has one.
    bool PressDefaultButton();

    const DialogTemplate& layout_;
    const Kind kind_;
    WindowHandle handle_;
    QFont font_;
    int baseWidth_ = 0;  // average character width and height of the font, in pixels
    int baseHeight_ = 0;
    std::map<int, QWidget*> controls_;
    std::map<int, int> timers_;  // our id -> Qt's id
    bool initialised_ = false;
    bool ended_ = false;
    bool ending_ = false;
    bool escapeCancels_ = true;
};
