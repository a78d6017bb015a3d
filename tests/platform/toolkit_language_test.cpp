// Qt's own texts in the tool's windows speak the tool's language.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <string>
#include <utility>
#include <vector>

#include "platform/utf8_text.h"

namespace {

std::string DialogTitle(QFileDialog::AcceptMode mode) {
    QFileDialog dialog;
    // A native dialog would bring the platform's own title; Qt's widget version takes it from Qt's
    // translations, which are what is compared here.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    return dialog.windowTitle().toStdString();
}

}  // namespace

TEST(ToolkitLanguage, TheFileDialogAndMessageBoxButtonsAreRussian) {
    QMessageBox box(QMessageBox::Question, Utf8("Запись"), Utf8("Записать?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // button() returns null for a button the box does not have, so ask only for those given to the
    // constructor above.
    const auto button = [&box](QMessageBox::StandardButton which) {
        return box.button(which)->text().toStdString();
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {DialogTitle(QFileDialog::AcceptSave), "Сохранить как"},
        {DialogTitle(QFileDialog::AcceptOpen), "Открыть"},
        {button(QMessageBox::Yes), "&Да"},
        {button(QMessageBox::No), "&Нет"},
        {button(QMessageBox::Cancel), "Отмена"},
    };
    // The ampersands count in the comparison: they mark the keyboard shortcut, which "&Да" has and
    // "Отмена" has not.
    for (const auto& [shown, expected] : cases) {
        EXPECT_EQ(shown, expected);
    }
}
