#pragma once

#include <string>

#include "platform/serial_port_enumerator.h"

// The line of the connection dialog's list for a serial port: its device, what the system
// says of it (maker, product, serial number) and its stable name on a second line; marked
// when it is gone or when this user may not open it.
std::string AdapterRowText(const SerialAdapter& adapter, bool present);

// What keeps the port from being opened and how to fix it (the group and the command that
// adds user to it); empty for a port that is present and may be opened.
std::string AdapterNoteText(const SerialAdapter& adapter, bool present, const std::string& user);

// The warning at start-up when the adapter the settings name by its stable path is not
// plugged in.
std::string MissingAdapterText(int port, const std::string& stablePath);
