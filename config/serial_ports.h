#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/settings_store.h"

// Maps serial port number N to a device path: the override in section "Ports", key "COM<N>"
// when the store holds one, else /dev/ttyS<N-1>. Numbers below 1 give an empty path.
using SerialPortResolver = std::function<std::string(int port)>;

// The resolver reads the store at each call; the store must outlive it.
SerialPortResolver MakeSerialPortResolver(const ISettingsStore& store);

// The highest port number a "Ports" override is looked up for.
inline constexpr int kLastMappedPort = 255;

// The port number that should open path: the one whose override names it; for a built-in
// /dev/ttyS<K>, K + 1 when that number has no override; otherwise the lowest number without
// an override whose built-in device is not among present (so no built-in port is hidden).
// A result whose resolved path differs from path needs the override written.
int PortNumberFor(const ISettingsStore& store, const std::string& path,
                  const std::vector<std::string>& present);

// Makes port open path: writes the override, or removes the need for it when path is the
// port's built-in device.
void AssignPort(ISettingsStore& store, int port, const std::string& path);
