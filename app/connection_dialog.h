#pragma once

#include "app/connection_values.h"
#include "config/serial_ports.h"
#include "platform/dialog_window.h"

class Settings;

// Edits how the workstation reaches the instrument: a serial port or the network link. The
// result is IDOK only when new connection values were stored in Settings and the settings
// store; OK without a change, Cancel and ESC give IDCANCEL. OK with values that are not
// usable keeps the dialog open without a message.
class ConnectionDialog : public DialogWindow {
public:
    ConnectionDialog(Settings& settings, SerialPortResolver resolvePort, QWidget* parent);

    // What the controls hold now.
    ConnectionForm Form() const;

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;
    void OnOK() override;

private:
    void ShowForm(const ConnectionForm& form);
    void EnableForChoice(int choice);
    void ShowDevicePath();

    Settings& settings_;
    SerialPortResolver resolvePort_;
};
