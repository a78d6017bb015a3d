#pragma once

#include "platform/dialog_window.h"

// A work page of the main window's tab control: a child dialog created hidden and
// disabled. It is active exactly while enabled: on enable it registers for its
// notifications and starts its work, on disable it unregisters and stops it.
class TabPage : public DialogWindow {
public:
    TabPage(const DialogTemplate& layout, QWidget* parent)
        : DialogWindow(layout, parent, Kind::Child) {}

    bool IsActive() const { return active_; }

    // The page's key handler for ESC, F1 and F2 (virtual key codes).
    virtual void OnKey(int /*key*/) {}
    // The page's read and write commands, where it has them.
    virtual void ReadCommand() {}
    virtual void WriteCommand() {}

protected:
    // For a page with controls of its own making: its constructor builds the controls.
    TabPage(const DialogTemplate& layout, QWidget* parent, DeferBuild defer)
        : DialogWindow(layout, parent, Kind::Child, defer) {}

    virtual void Activate() {}
    virtual void Deactivate() {}

    void OnEnable(bool enabled) override {
        if (enabled == active_) {
            return;
        }
        active_ = enabled;
        if (enabled) {
            Activate();
        } else {
            Deactivate();
        }
    }

private:
    bool active_ = false;
};
