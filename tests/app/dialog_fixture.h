#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "config/access_code_vault.h"
#include "config/settings.h"
#include "platform/dialog_window.h"
#include "platform/qt_settings_store.h"
#include "tests/platform/scripted_prompts.h"

// Settings on a store and a key file of their own, and scripted prompts answering every
// modal window.
class DialogFixture : public testing::Test {
protected:
    // A new Settings read back from what was stored.
    Settings Reloaded() {
        store.Sync();
        Settings reloaded(store, vault);
        reloaded.LoadConnection();
        reloaded.LoadAccessCodes();
        return reloaded;
    }

    std::string StoredText() {
        store.Sync();
        QFile file(QString::fromStdString(store.FileName()));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // Runs a modal dialog whose script works on it as the given window class.
    template <class Window>
    void Script(int dialogId, std::function<void(Window&)> script) {
        prompts.dialogScripts[dialogId] = [script](DialogWindow& dialog) {
            script(dynamic_cast<Window&>(dialog));
        };
    }

    QTemporaryDir dir;
    QtSettingsStore store{QtSettingsStore::File{dir.filePath("tarvik-setup.ini")}};
    AccessCodeVault vault{dir.filePath("tarvik-setup.key").toStdString()};
    Settings settings{store, vault};
    ScriptedPrompts prompts;
    PromptsGuard guard{prompts};
};

inline void TypeInto(DialogWindow& dialog, int id, const QString& text) {
    auto* edit = dialog.ControlAs<QLineEdit>(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->clear();
    QTest::keyClicks(edit, text);
}

inline void Press(DialogWindow& dialog, int id) {
    auto* button = dialog.ControlAs<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}
