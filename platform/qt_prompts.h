#pragma once

#include "platform/prompts.h"

// The desktop's prompts: QMessageBox, QFileDialog and the dialog's own event loop.
class QtPrompts : public Prompts {
public:
    int Message(QWidget* parent, const MessageRequest& request) override;
    std::optional<std::string> File(QWidget* parent, const FileRequest& request) override;
    int RunModal(DialogWindow& dialog) override;
};
