#include <gtest/gtest.h>

#include "../platform/gui_wait.h"
#include "app/passwords_dlg.h"
#include "app/tarvik_mc_setup_app.h"
#include "app/tarvik_mc_setup_dlg.h"
#include "config/settings.h"
#include "device/engine.h"
#include "device/engine_requests.h"
#include "dialog_fixture.h"
#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/main_layout.h"
#include "resources/dialogs/passwords_layout.h"

namespace {

// The whole tool against the simulated instrument: codes entered in the passwords dialog
// are the ones the very next write uses, without a restart.
class PasswordsInForceTest : public testing::Test {
protected:
    // Enters a device code through the main window's "Пароли" button.
    void EnterDeviceCode(DialogWindow& mainWindow, const QString& code) {
        prompts.dialogScripts[IDD_PASSWORDS] = [code](DialogWindow& dialog) {
            TypeInto(dialog, passwords_dialog::kDeviceCode, code);
            Press(dialog, IDOK);
        };
        mainWindow.OnCommand(main_dialog::kPasswords);
    }

    // Sets the instrument's clock, the simplest write behind the device code.
    bool WriteSucceeds() {
        Engine& engine = app.GetEngine();
        DeviceWriteSet values;
        values.setClock = true;
        EXPECT_TRUE(engine.WriteDevice(values));
        EXPECT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
        bool someWritten = false;
        return engine.GetWriteOutcome(someWritten);
    }

    ScriptedPrompts prompts;
    PromptsGuard guard{prompts};
    CTarvikMcSetupApp app{AppOptions{AppOptions::Demo::Tcp, {}}, PageSet{}};
};

TEST_F(PasswordsInForceTest, TheNextWriteUsesTheCodeJustEntered) {
    ASSERT_TRUE(app.Start());
    const QString builtIn = QString::fromStdString(app.GetSettings().devicePassword);
    ASSERT_FALSE(builtIn.isEmpty());
    bool ran = false;
    prompts.dialogScripts[IDD_TARVIKMCSETUP_DIALOG] = [&](DialogWindow& mainWindow) {
        ran = true;
        EnterDeviceCode(mainWindow, "Wrng0000");
        EXPECT_EQ(app.GetEngine().DeviceCode(), "Wrng0000");
        EXPECT_FALSE(WriteSucceeds());
        EnterDeviceCode(mainWindow, builtIn);
        EXPECT_TRUE(WriteSucceeds());
        mainWindow.OnCommand(IDCANCEL);
    };
    app.RunMainWindow();
    EXPECT_TRUE(ran);
    app.ExitInstance();
}

}  // namespace
