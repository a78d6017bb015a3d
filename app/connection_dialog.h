#pragma once

#include <memory>

#include "app/connection_values.h"
#include "app/serial_adapter_panel.h"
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

    // Lists the serial ports present by name; choosing one maps it to a port number in the
    // store's "Ports" section when the values are stored.
    void ListSerialPorts(ISettingsStore& store, const SerialPortEnumerator& ports);

    // What the controls hold now.
    ConnectionForm Form() const;

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;
    void OnOK() override;
    void OnTimer(int id) override;

private:
    void ShowForm(const ConnectionForm& form);
    void EnableForChoice(LinkType choice);
    void ShowDevicePath();
    // Every number typed for the chosen link within its quantity; else the first that is not
    // is marked and a message names what is allowed. Blank fields are left to the rule of
    // usable values, which keeps the dialog open without a word.
    bool TypedWithinQuantities();

    // Stores the chosen adapter's mapping when the entered port is its number.
    bool StoreAdapterChoice(const ConnectionValues& entered);

    Settings& settings_;
    SerialPortResolver resolvePort_;
    std::unique_ptr<SerialAdapterPanel> adapters_;
};
