/*
 * Checks that prompts installed through a PromptsGuard replace the current ones: message boxes,
 * file requests and modal dialogs are answered from what a test fills in, and recorded for it to
 * inspect. The tests declare the prompts before the guard, so the guard is destroyed first and
 * puts the previous prompts back while the scripted ones still exist.
 */
#include "tests/platform/scripted_prompts.h"

#include <gtest/gtest.h>

#include "platform/dialog_window.h"

namespace {

constexpr DialogTemplate kLayout{.id = 920, .caption = "", .cx = 60, .cy = 40, .controls = {}};

// Calls EndDialog while still initialising, so DoModal has a result before a script could press a
// button.
class EndingInInit : public DialogWindow {
public:
    EndingInInit() : DialogWindow(kLayout, nullptr) {}

protected:
    void OnInitDialog() override { EndDialog(IDCANCEL); }
};

TEST(ScriptedPromptsTest, MessagesAreRecordedAndAnsweredInOrder) {
    ScriptedPrompts prompts;
    PromptsGuard guard(prompts);
    prompts.messageAnswers = {IDNO};
    EXPECT_EQ(ShowMessage(nullptr, "Текст", "Внимание!", PromptIcon::Warning, PromptButtons::YesNo),
              IDNO);
    // The single prepared answer is used up by now, so this message gets IDOK.
    EXPECT_EQ(ShowMessage(nullptr, "x", "y", PromptIcon::None), IDOK);
    ASSERT_EQ(prompts.messages.size(), 2U);
    EXPECT_EQ(prompts.messages[0].caption, "Внимание!");
    EXPECT_EQ(prompts.messages[0].text, "Текст");
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Warning);
    EXPECT_EQ(prompts.messages[0].buttons, PromptButtons::YesNo);
}

TEST(ScriptedPromptsTest, FileDialogsAreCancelledUnlessAnswered) {
    ScriptedPrompts prompts;
    PromptsGuard guard(prompts);
    prompts.fileAnswers = {std::string("/tmp/a.csv")};
    FileRequest request;
    request.save = true;
    request.defaultName = "evjournal.csv";
    EXPECT_EQ(CurrentPrompts().File(nullptr, request), std::optional<std::string>("/tmp/a.csv"));
    EXPECT_EQ(CurrentPrompts().File(nullptr, request), std::nullopt);
    ASSERT_EQ(prompts.files.size(), 2U);
    EXPECT_EQ(prompts.files[1].defaultName, "evjournal.csv");
}

TEST(ScriptedPromptsTest, ModalDialogsRunTheirScript) {
    ScriptedPrompts prompts;
    PromptsGuard guard(prompts);
    DialogWindow pressed(kLayout, nullptr);
    prompts.dialogScripts[kLayout.id] = [](DialogWindow& dialog) { dialog.OnCommand(IDOK); };
    EXPECT_EQ(pressed.DoModal(), IDOK);

    DialogWindow leftOpen(kLayout, nullptr);
    // Scripts are keyed by template id, so this one replaces the script set above for 920.
    prompts.dialogScripts[kLayout.id] = [](DialogWindow&) {};
    EXPECT_EQ(leftOpen.DoModal(), IDCANCEL);

    EndingInInit ended;  // ends before it is shown: the script never runs
    EXPECT_EQ(ended.DoModal(), IDCANCEL);

    // Three dialogs ran, but the one that ended in its initialisation leaves no record.
    ASSERT_EQ(prompts.modals.size(), 2U);
    EXPECT_FALSE(prompts.modals[0].leftOpen);
    EXPECT_EQ(prompts.modals[0].result, IDOK);
    EXPECT_TRUE(prompts.modals[1].leftOpen);
}

TEST(ScriptedPromptsTest, GuardRestoresThePreviousPrompts) {
    Prompts* desktop = &CurrentPrompts();
    {
        ScriptedPrompts prompts;
        PromptsGuard guard(prompts);
        EXPECT_EQ(&CurrentPrompts(), &prompts);
    }
    EXPECT_EQ(&CurrentPrompts(), desktop);
}

}  // namespace
