// tarvik-setup: the desktop service tool of the Tarvik-M instrument.
#include <QApplication>
#include <iostream>

#include "app/tarvik_mc_setup_app.h"
#include "pages/work_pages.h"
#include "platform/fonts.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    InstallFontSubstitutes();
    std::string error;
    const auto options = ParseCommandLine(QApplication::arguments(), error);
    if (!options) {
        std::cerr << error << "\n";
        return 2;
    }
    CTarvikMcSetupApp* running = nullptr;
    CTarvikMcSetupApp tool(*options,
                           WorkPages([&running]() -> CTarvikMcSetupApp& { return *running; }));
    running = &tool;
    tool.InitInstance();
    return tool.ExitInstance();
}
