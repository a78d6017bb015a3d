#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/serial_port_enumerator.h"

class DialogWindow;
class ISettingsStore;

// The serial ports of the connection dialog, listed by name. Choosing one gives the port
// number that opens it, preferring its stable name under /dev/serial/by-id so that the
// choice survives replugging; the "Ports" override that number needs is written only when
// the dialog stores its values. A port that vanishes while the dialog is open stays listed
// as gone; a port this user may not open says why and how to fix it.
class SerialAdapterPanel {
public:
    SerialAdapterPanel(DialogWindow& dialog, ISettingsStore& store,
                       const SerialPortEnumerator& ports);

    // Enumerates the ports again and shows them; the choice stays on its port.
    void Refresh();
    // The list's entry row was chosen: its note is shown; the port number that opens it, or
    // nothing for a gone port or no entry.
    std::optional<int> Choose(int row);
    // The device port opens once the chosen mapping is stored, when it is that port's.
    std::optional<std::string> ChosenPath(int port) const;
    // Writes the mapping the choice needs when port is its number; true when the store
    // changed.
    bool StoreChoice(int port);

private:
    struct Entry {
        SerialAdapter adapter;
        bool present = true;

        bool operator==(const Entry&) const = default;
    };
    struct Choice {
        int port = 0;
        std::string path;
    };

    void ShowEntries();
    void ShowNote(int row);

    DialogWindow& dialog_;
    ISettingsStore& store_;
    const SerialPortEnumerator& ports_;
    std::vector<Entry> entries_;
    bool listed_ = false;  // the list shows entries_
    std::optional<Choice> choice_;
};
