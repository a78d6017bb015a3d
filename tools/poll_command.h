#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/cli_options.h"

class DeviceSession;

// "poll N [--jsonl] [--prometheus FILE]": words from the command's name on. Returns the
// error, empty when understood.
std::string ParsePollCommand(const std::vector<std::string>& words, CliOptions& o);

// Polls the instrument for the options' cycles (0: until SIGINT or SIGTERM, which end the
// poll cleanly after the cycle under way). Without --jsonl one JSON object with every cycle
// is printed at the end; with it one line per cycle as it comes. --prometheus rewrites its
// file whole after every cycle and after a lost link. With 0 cycles a lost link is polled
// again after the cycle wait. Returns the exit status.
int RunPoll(DeviceSession& session, const CliOptions& options, std::ostream& out,
            std::ostream& err);
