// tarvik-cli: the instrument's device configuration and measurements, and profile files, from
// the command line as JSON.
#include <iostream>

#include "text/program_version.h"
#include "tools/cli_commands.h"
#include "tools/cli_options.h"

int main(int argc, char** argv) {
    if (AsksForVersion({argv + 1, argv + argc})) {
        std::cout << VersionLine("tarvik-cli") << "\n";
        return kExitFinished;
    }
    const CliOptionsResult parsed = ParseCliOptions({argv + 1, argv + argc});
    if (!parsed.error.empty()) {
        std::cerr << "tarvik-cli: " << parsed.error << "\n" << CliUsage();
        return kExitUsage;
    }
    if (parsed.options.help) {
        std::cout << CliUsage();
        return kExitFinished;
    }
    return RunCliCommand(parsed.options, std::cout, std::cerr);
}
