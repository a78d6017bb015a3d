#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cli_options.h"

// fleet TARGETS [--jobs N] [--report FILE] COMMAND...: one command on many instruments.

// One instrument of a targets file: its line, its text and the link options it stands for.
struct FleetTarget {
    int line = 0;
    std::string text;
    CliOptions link;
    // Targets with the same key share a line or an endpoint and run one after another.
    std::string LinkKey() const;
};

struct FleetTargets {
    std::vector<FleetTarget> targets;
    struct BadLine {
        int line;
        std::string text;
        std::string error;
    };
    std::vector<BadLine> bad;
};

// "tcp HOST:PORT [UNIT]" or "serial PATH [BAUD]" a line; blank lines and "#" comments are
// skipped; a line that does not parse is listed with its number.
FleetTargets ParseTargets(std::string_view text);

bool ParseFleetCommand(const std::vector<std::string>& words, CliOptions& options,
                       std::string& error);
int RunFleet(const CliOptions& options, std::ostream& out, std::ostream& err);
