#include "app/passwords_dlg.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/passwords_dialog.h"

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
        TypeInto(dialog, kCalibrationCode, "x,y");
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(settings.devicePassword, "");
    EXPECT_EQ(settings.manufacturerPassword, "Новый 1");
    EXPECT_EQ(settings.calibrationPassword, "x,y");
    const Settings reloaded = Reloaded();
    EXPECT_EQ(reloaded.devicePassword, "");
    EXPECT_EQ(reloaded.manufacturerPassword, "Новый 1");
    EXPECT_EQ(reloaded.calibrationPassword, "x,y");
    const std::string stored = StoredText();
    EXPECT_NE(stored.find(AccessCodeVault::kPrefix), std::string::npos);
    EXPECT_EQ(stored.find("x,y"), std::string::npos);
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

}  // namespace
