#pragma once

#include <optional>
#include <string>
#include <string_view>

class QWidget;
class DialogWindow;

// Answers of message boxes and modal dialogs are command ids.
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };

struct MessageRequest {
    std::string caption;  // UTF-8
    std::string text;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
};

struct FileRequest {
    bool save = false;
    std::string caption;
    std::string defaultName;  // proposed file name
    std::string extension;    // appended to a name typed without one, without the dot
    std::string filter;       // "CSV (*.csv);;All files (*)"
    bool overwritePrompt = true;
};

// Everything that asks the user and waits: message boxes, file dialogs and modal dialogs.
// The desktop answers with real windows; tests install a scripted set of answers, so that
// no test blocks on a window.
class Prompts {
public:
    virtual ~Prompts() = default;
    // The id of the button chosen (IDOK, IDCANCEL, IDYES, IDNO).
    virtual int Message(QWidget* parent, const MessageRequest& request) = 0;
    // The chosen path, or nothing when cancelled.
    virtual std::optional<std::string> File(QWidget* parent, const FileRequest& request) = 0;
    // Runs an initialised dialog until it ends; its result.
    virtual int RunModal(DialogWindow& dialog) = 0;
};

// The prompts in use; the desktop's until another set is installed.
Prompts& CurrentPrompts();
// Installs prompts for the whole process (nullptr restores the desktop's); returns the
// previous ones.
Prompts* InstallPrompts(Prompts* prompts);

// A message box through the current prompts.
int ShowMessage(QWidget* parent, std::string_view text, std::string_view caption, PromptIcon icon,
                PromptButtons buttons = PromptButtons::Ok);
