#include "app/passwords_dlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dialog_fixture.h"
#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/passwords_layout.h"
#include "resources/string_table.h"

namespace {

using namespace passwords_dialog;

class PasswordsDlgTest : public DialogFixture {
protected:
    PasswordsDlgTest() {
        settings.devicePassword = "Abcd1234";
        settings.manufacturerPassword = "11112222";
        settings.calibrationPassword = "333444";
        settings.SaveAccessCodes();
    }

    int Run(std::function<void(PasswordsDlg&)> script) {
        Script<PasswordsDlg>(IDD_PASSWORDS, std::move(script));
        PasswordsDlg dialog(settings, nullptr);
        return dialog.DoModal();
    }
};

TEST_F(PasswordsDlgTest, OpensWithTheCodesBehindMaskedEdits) {
    Run([](PasswordsDlg& dialog) {
        const struct {
            int id;
            const char* code;
        } edits[] = {{kDeviceCode, "Abcd1234"},
                     {kManufacturerCode, "11112222"},
                     {kCalibrationCode, "333444"}};
        for (const auto& edit : edits) {
            auto* field = dialog.ControlAs<QLineEdit>(edit.id);
            EXPECT_EQ(field->text(), edit.code);
            EXPECT_EQ(field->echoMode(), QLineEdit::Password);
            EXPECT_NE(field->displayText(), edit.code);
        }
    });
}

TEST_F(PasswordsDlgTest, OkStoresTheTypedCodesProtected) {
    const int result = Run([](PasswordsDlg& dialog) {
        TypeInto(dialog, kDeviceCode, "");
        // Simulated keys cover the Latin keyboard only; a Cyrillic code is pasted.
        dialog.ControlAs<QLineEdit>(kManufacturerCode)->setText("Новый 1");
        TypeInto(dialog, kCalibrationCode, "x-y");
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(settings.devicePassword, "");
    EXPECT_EQ(settings.manufacturerPassword, "Новый 1");
    EXPECT_EQ(settings.calibrationPassword, "x-y");
    const Settings reloaded = Reloaded();
    EXPECT_EQ(reloaded.devicePassword, "");
    EXPECT_EQ(reloaded.manufacturerPassword, "Новый 1");
    EXPECT_EQ(reloaded.calibrationPassword, "x-y");
    const std::string stored = StoredText();
    EXPECT_NE(stored.find(AccessCodeVault::kPrefix), std::string::npos);
    EXPECT_EQ(stored.find("x-y"), std::string::npos);
}

// A code goes to a sensor as one field of one line: a comma or a control character in any of
// the three keeps the dialog open with a message, and nothing is stored.
TEST_F(PasswordsDlgTest, ACodeWithACommaOrAControlCharacterIsRefused) {
    const struct {
        int id;
        const char* code;
    } cases[] = {{kCalibrationCode, "MySecret,Tail99"},
                 {kManufacturerCode, "abc\tdef"},
                 {kDeviceCode, "12\r34"},
                 {kCalibrationCode, "\n"}};
    const std::string before = StoredText();
    for (const auto& c : cases) {
        prompts.messages.clear();
        bool open = false;
        const int result = Run([&](PasswordsDlg& dialog) {
            dialog.ControlAs<QLineEdit>(c.id)->setText(QString::fromUtf8(c.code));
            Press(dialog, IDOK);
            open = !dialog.Ended();
            Press(dialog, IDCANCEL);
        });
        EXPECT_TRUE(open) << c.code;
        EXPECT_EQ(result, IDCANCEL) << c.code;
        ASSERT_EQ(prompts.messages.size(), 1U) << c.code;
        EXPECT_EQ(prompts.messages[0].text, StringText(StringId::kAccessCodeNotSendable));
    }
    EXPECT_EQ(settings.calibrationPassword, "333444");
    EXPECT_EQ(settings.manufacturerPassword, "11112222");
    EXPECT_EQ(settings.devicePassword, "Abcd1234");
    EXPECT_EQ(StoredText(), before);
}

TEST_F(PasswordsDlgTest, CancelAfterEditingChangesNothing) {
    const std::string before = StoredText();
    const int result = Run([](PasswordsDlg& dialog) {
        TypeInto(dialog, kDeviceCode, "Zzzz9999");
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(settings.devicePassword, "Abcd1234");
    EXPECT_EQ(StoredText(), before);
}

// A key file the vault refuses keeps the typed codes out of the store: the dialog says so,
// with the file and what is wrong with it, and the codes are in force for this run only.
TEST_F(PasswordsDlgTest, CodesThatCannotBeStoredAreToldAndKeptForTheRun) {
    const std::string key = dir.filePath("tarvik-setup.key").toStdString();
    ASSERT_EQ(chmod(key.c_str(), 0604), 0);
    const std::string before = StoredText();
    AccessCodeVault refusing(key);  // a new run, which finds the key file exposed
    Settings run(store, refusing);
    run.LoadAccessCodes();
    Script<PasswordsDlg>(IDD_PASSWORDS, [](PasswordsDlg& dialog) {
        TypeInto(dialog, kDeviceCode, "Zzzz9999");
        Press(dialog, IDOK);
    });
    PasswordsDlg dialog(run, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(run.devicePassword, "Zzzz9999");
    EXPECT_EQ(StoredText(), before);
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_NE(prompts.messages[0].text.find(key), std::string::npos) << prompts.messages[0].text;
    EXPECT_NE(prompts.messages[0].text.find("chmod 600"), std::string::npos);
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Error);
}

}  // namespace
