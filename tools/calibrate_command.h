#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/cli_options.h"

class DeviceSession;

// tarvik-cli calibrate CH POINT VALUE [options]: one calibration point sent the way the
// calibration page sends it, with the reading as found before it and as left after it kept in
// the service history.

// Takes the command words when they name calibrate; the error is empty when they were
// understood.
bool ParseCalibrateCommand(const std::vector<std::string>& words, CliOptions& options,
                           std::string& error);

// Exit 0 only when the sensor accepted the point; a link lost on the way is told on err.
int RunCalibrate(DeviceSession& session, const CliOptions& options, std::ostream& out,
                 std::ostream& err);
