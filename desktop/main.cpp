// tarvik-setup: the desktop service tool of the Tarvik-M instrument.
#include <QApplication>
#include <iostream>

#include "app/tarvik_mc_setup_app.h"
#include "pages/work_pages.h"
#include "platform/fonts.h"
#include "platform/toolkit_language.h"
#include "text/program_version.h"

namespace {

// "--help" and "--version" are answered before the toolkit starts, so that they work
// without a display.
bool AnsweredWithoutWindows(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    std::string error;
    // A command line that does not parse yields false here and its error text is dropped; main
    // parses again and reports it with exit code 2.
    const auto options = ParseCommandLine(arguments, error);
    if (options && options->help) {
        std::cout << AppUsage();
    } else if (options && options->version) {
        std::cout << VersionLine("tarvik-setup") << "\n";
    }
    return options && (options->help || options->version);
}

}  // namespace

int main(int argc, char** argv) {
    if (AnsweredWithoutWindows(argc, argv)) {
        return 0;
    }
    QApplication application(argc, argv);
    InstallFontSubstitutes();
    InstallToolkitTranslation(application);
    std::string error;
    // Qt removes the options it recognises itself while the application object is built, so this
    // parse sees the remaining ones.
    const auto options = ParseCommandLine(QApplication::arguments(), error);
    if (!options) {
        std::cerr << error << "\n";
        return 2;
    }
    CTarvikMcSetupApp* running = nullptr;
    // The pages need the tool that is still being built from them. The lambda captures the pointer
    // variable by reference and so sees the address set afterwards; calling it before that
    // assignment would dereference null.
    CTarvikMcSetupApp tool(*options,
                           WorkPages([&running]() -> CTarvikMcSetupApp& { return *running; }));
    running = &tool;
    tool.InitInstance();
    return tool.ExitInstance();
}
