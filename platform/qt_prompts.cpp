/*
 * Answers prompt requests with Qt's own windows and blocks until they are closed. A message
 * request is mapped to Qt's icon and buttons, and the button pressed is mapped back to a command
 * id. A file request configures a file dialog, whose chosen folder is kept for the next one.
 */
#include "platform/qt_prompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/dialog_window.h"
#include "platform/utf8_text.h"

namespace {

QMessageBox::Icon BoxIcon(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Error:
            return QMessageBox::Critical;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case PromptButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case PromptButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case PromptButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

int Answer(int button) {
    switch (button) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            // Cancel and any other result of the box count as cancelled, so a caller has only four
            // ids to handle.
            return IDCANCEL;
    }
}

}  // namespace

int QtPrompts::Message(QWidget* parent, const MessageRequest& request) {
    QMessageBox box(BoxIcon(request.icon), Utf8(request.caption), Utf8(request.text),
                    BoxButtons(request.buttons), parent);
    return Answer(box.exec());
}

std::optional<std::string> QtPrompts::File(QWidget* parent, const FileRequest& request) {
    // Before the first choice lastFolder_ is empty, and Qt then starts in the working directory.
    QFileDialog dialog(parent, Utf8(request.caption), lastFolder_, Utf8(request.filter));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(Utf8(request.extension));
    dialog.selectFile(Utf8(request.defaultName));
    if (!request.overwritePrompt) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    // A cancelled dialog returns before lastFolder_ is touched, so browsing elsewhere and giving
    // up does not move the next dialog's start.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().front();
    // Only the folder is kept: /data/visit/a.csv leaves /data/visit.
    lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen.toStdString();
}

int QtPrompts::RunModal(DialogWindow& dialog) {
    return dialog.exec();
}
