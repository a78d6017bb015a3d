// The desktop's file dialog, driven as a user drives it.
#include "platform/qt_prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <string>

namespace {

// Types path whole into the file name of the dialog that comes up next and accepts it; notes
// the folder the dialog opened in.
void TypeWhenShown(const QString& path, QString& openedIn) {
    QTimer::singleShot(0, [path, &openedIn] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name =
            dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (name == nullptr) {
            TypeWhenShown(path, openedIn);
            return;
        }
        openedIn = dialog->directory().absolutePath();
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

}  // namespace

TEST(QtPromptsTest, AFileDialogOpensWhereTheLastFileWasChosen) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QtPrompts prompts;
    FileRequest request;
    request.save = true;
    request.defaultName = "journal.csv";

    QString openedIn;
    const QString first = folder.filePath(QStringLiteral("first.csv"));
    TypeWhenShown(first, openedIn);
    EXPECT_EQ(prompts.File(nullptr, request), first.toStdString());

    const QString second = folder.filePath(QStringLiteral("second.csv"));
    TypeWhenShown(second, openedIn);
    EXPECT_EQ(prompts.File(nullptr, request), second.toStdString());
    EXPECT_EQ(openedIn.toStdString(), QDir(folder.path()).absolutePath().toStdString());
}
