// The entry of the tests that need Qt Widgets: an offscreen application with the dialog
// fonts and the language of the tool.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/fonts.h"
#include "platform/toolkit_language.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    InstallFontSubstitutes();
    InstallToolkitTranslation(application);
    return RUN_ALL_TESTS();
}
