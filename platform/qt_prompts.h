#pragma once

#include <QString>

#include "platform/prompts.h"

// The desktop's prompts: QMessageBox, QFileDialog and the dialog's own event loop.
class QtPrompts : public Prompts {
public:
    int Message(QWidget* parent, const MessageRequest& request) override;
    std::optional<std::string> File(QWidget* parent, const FileRequest& request) override;
    int RunModal(DialogWindow& dialog) override;

private:
    // A file dialog opens where the last file was chosen in this run, also when its path was
    // typed whole: the journals, records and profiles of one visit usually go into one folder.
    QString lastFolder_;
};
