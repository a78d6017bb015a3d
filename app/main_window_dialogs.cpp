/*
 * Fills a table of callables that open the desktop's windows: two run a modal dialog on the stack
 * and report whether it ended with IDOK, two create a modeless window on the heap and hand it
 * back. The callables keep references to settings, store and engine, so these must outlive the
 * returned struct.
 */
#include "app/main_window_dialogs.h"

#include "app/connection_dialog.h"
#include "app/dev_error_message_dlg.h"
#include "app/passwords_dlg.h"
#include "app/timer_dlg.h"
#include "config/serial_ports.h"
#include "platform/serial_port_enumerator.h"

MainWindowDialogs DesktopDialogs(Settings& settings, ISettingsStore& store, Engine& engine) {
    MainWindowDialogs dialogs;
    dialogs.runConnection = [&settings, &store](QWidget* parent) {
        ConnectionDialog dialog(settings, MakeSerialPortResolver(store), parent);
        const QtSerialPortEnumerator ports;
        // The list is filled before DoModal, which returns only once the dialog has closed.
        dialog.ListSerialPorts(store, ports);
        return dialog.DoModal() == IDOK;
    };
    dialogs.runPasswords = [&settings](QWidget* parent) {
        PasswordsDlg dialog(settings, parent);
        return dialog.DoModal() == IDOK;
    };
    dialogs.openTimer = [](QWidget* owner) -> DialogWindow* {
        auto* timer = new TimerDlg(owner);
        timer->OpenStopwatch(owner->frameGeometry().topLeft());
        return timer;
    };
    dialogs.openSensorErrors = [&engine](QWidget* owner) -> DialogWindow* {
        auto* errors = new DevErrorMessageDlg(engine, owner);
        errors->OpenAbove(owner->frameGeometry());
        return errors;
    };
    return dialogs;
}
