#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/prompts.h"

// Prompts for tests: records every question and answers it from queues. A message box
// without a queued answer gets IDOK, a file dialog gets cancelled. A modal dialog runs the
// script given for its template id, which sets controls and presses buttons; the dialog's
// result is returned, IDCANCEL when the script left it open or there is no script.
class ScriptedPrompts : public Prompts {
public:
    struct ModalRecord {
        int dialogId = 0;
        bool leftOpen = false;  // the script did not end the dialog
        int result = 0;
    };

    int Message(QWidget* parent, const MessageRequest& request) override;
    std::optional<std::string> File(QWidget* parent, const FileRequest& request) override;
    int RunModal(DialogWindow& dialog) override;

    std::vector<MessageRequest> messages;
    std::vector<FileRequest> files;
    std::vector<ModalRecord> modals;

    std::deque<int> messageAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    std::map<int, std::function<void(DialogWindow&)>> dialogScripts;
};

// Installs prompts for the lifetime of the guard and restores the previous ones.
class PromptsGuard {
public:
    explicit PromptsGuard(Prompts& prompts) : previous_(InstallPrompts(&prompts)) {}
    ~PromptsGuard() { InstallPrompts(previous_); }
    PromptsGuard(const PromptsGuard&) = delete;
    PromptsGuard& operator=(const PromptsGuard&) = delete;

private:
    Prompts* previous_;
};
