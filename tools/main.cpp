// tarvik-cli: the instrument's device configuration and measurements, and profile files, from
// the command line as JSON.
#include <cstdlib>
#include <iostream>

#include "text/program_version.h"
#include "tools/cli_commands.h"
#include "tools/cli_options.h"

#ifdef TARVIK_CLI_PDF
#include <QGuiApplication>

#include "record/record_pdf.h"

namespace {

// Qt lays out the record's PDF, and its text layout needs a GUI application: the offscreen
// platform needs no display.
bool WritePdf(std::string_view html, const std::string& path) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int argc = 1;
    char name[] = "tarvik-cli";
    char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);
    return WriteRecordPdf(html, path);
}

}  // namespace
#endif

int main(int argc, char** argv) {
    if (AsksForVersion({argv + 1, argv + argc})) {
        std::cout << VersionLine("tarvik-cli") << "\n";
        return kExitFinished;
    }
    CliOptionsResult parsed = ParseCliOptions({argv + 1, argv + argc});
    if (parsed.error.empty() && !parsed.options.help) {
        parsed.error = TakeDeviceCode(parsed.options, std::getenv(kDeviceCodeVariable));
    }
    if (!parsed.error.empty()) {
        std::cerr << "tarvik-cli: " << parsed.error << "\n" << CliUsage();
        return kExitUsage;
    }
    if (parsed.options.help) {
        std::cout << CliUsage();
        return kExitFinished;
    }
#ifdef TARVIK_CLI_PDF
    return RunCliCommand(parsed.options, std::cout, std::cerr, WritePdf);
#else
    return RunCliCommand(parsed.options, std::cout, std::cerr);
#endif
}
