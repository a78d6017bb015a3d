#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/cli_options.h"

// The history command of tarvik-cli: history instruments|changes|calibrations [--serial S]
// [--since YYYY-MM-DD] [--csv FILE] and history journal events|measurements|averages
// --serial S [--csv FILE]. It reads the history file only, never the instrument.

// Takes the command words when they name the history command; the error is empty when they
// were understood.
bool ParseHistoryCommand(const std::vector<std::string>& words, CliOptions& options,
                         std::string& error);
int RunHistoryCommand(const CliOptions& options, std::ostream& out, std::ostream& err);
