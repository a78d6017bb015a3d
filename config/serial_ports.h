#pragma once

#include <functional>
#include <string>

#include "config/settings_store.h"

// Maps serial port number N to a device path: the override in section "Ports", key "COM<N>"
// when the store holds one, else /dev/ttyS<N-1>. Numbers below 1 give an empty path.
using SerialPortResolver = std::function<std::string(int port)>;

// The resolver reads the store at each call; the store must outlive it.
SerialPortResolver MakeSerialPortResolver(const ISettingsStore& store);
