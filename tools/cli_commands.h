#pragma once

#include <iosfwd>

#include "tools/cli_options.h"
#include "tools/history_commands.h"

inline constexpr int kExitFinished = 0;
inline constexpr int kExitNotFinished = 1;
inline constexpr int kExitUsage = 2;

// Runs the command of options, printing its JSON to out and problems to err; returns the exit
// status. pdf writes the calibration record's PDF, where the program can.
int RunCliCommand(const CliOptions& options, std::ostream& out, std::ostream& err,
                  const RecordPdfWriter& pdf = {});
