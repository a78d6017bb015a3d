#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/apply_report.h"
#include "tools/cli_options.h"

class DeviceSession;
struct DeviceData;

// save-profile FILE [--sensors ...] and apply-profile FILE [--sensors ...] [--dry-run]
// [--all-items] [--serial-from N] [--report FILE].

// Takes the command words when they name one of these commands; the error is empty when
// they were understood.
bool ParseProfileCommand(const std::vector<std::string>& words, CliOptions& options,
                         std::string& error);
bool IsProfileCommand(CliCommand command);
// Runs the command; the report, when given, receives what was done on the instrument.
int RunProfileCommand(DeviceSession& session, const CliOptions& options, std::ostream& out,
                      std::ostream& err, InstrumentReport* report = nullptr);

// The link of the options as a targets file names it: "tcp HOST:PORT" or "serial PATH".
std::string LinkText(const CliOptions& options);

// "{serial}" in a file name becomes the instrument's serial number, with every character
// that is no letter, digit, "-" or "_" replaced by "_" so that it names a file, never a path.
std::string WithSerial(const std::string& fileName, const DeviceData& device);
inline constexpr std::string_view kSerialMark = "{serial}";
