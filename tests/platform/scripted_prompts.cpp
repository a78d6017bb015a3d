/*
 * Stands in for the user: a call records its request first and then takes the oldest queued
 * answer, or a fixed default when the queue is empty. Modal dialogs run a script instead.
 */
#include "tests/platform/scripted_prompts.h"

#include "platform/dialog_window.h"

int ScriptedPrompts::Message(QWidget* /*parent*/, const MessageRequest& request) {
    messages.push_back(request);
    if (messageAnswers.empty()) {
        return IDOK;
    }
    const int answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedPrompts::File(QWidget* /*parent*/, const FileRequest& request) {
    files.push_back(request);
    if (fileAnswers.empty()) {
        return std::nullopt;
    }
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

int ScriptedPrompts::RunModal(DialogWindow& dialog) {
    const size_t index = modals.size();
    // Added before the script runs, so an outer dialog comes before those it opens. The values
    // hold until the script returns.
    modals.push_back({dialog.DialogId(), false, IDCANCEL});
    const auto script = dialogScripts.find(dialog.DialogId());
    if (script != dialogScripts.end()) {
        dialog.show();
        script->second(dialog);
    }
    // The script may have run further modal dialogs; the record is found by its index.
    ModalRecord& record = modals[index];
    record.leftOpen = !dialog.Ended();
    record.result = dialog.Ended() ? dialog.result() : IDCANCEL;
    dialog.hide();
    return record.result;
}
