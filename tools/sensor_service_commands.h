#pragma once

#include <iosfwd>
#include <string>

#include "tools/cli_options.h"

class DeviceSession;

// The sensor service commands of tarvik-cli that run until they have what they were asked
// for: loop CH --period MS --for N and heater-log CH [--log P1,P2,P3,PERIOD].

// The log parameters of heater-log: three quantity codes 0..6, not all 0, and a period of
// 1, 2, 5, 10, 20, 50 or 100 ms, stored as the four texts the sensor takes.
bool ParseLogParameters(const std::string& word, CliOptions& options, std::string& error);

int RunLoop(DeviceSession& session, const CliOptions& options, std::ostream& out);
int RunHeaterLog(DeviceSession& session, const CliOptions& options, std::ostream& out);
