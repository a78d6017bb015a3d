#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "app/tarvik_mc_setup_dlg.h"
#include "config/settings.h"
#include "device/engine.h"
#include "pages/parameters/parameter_list_ctrl.h"
#include "platform/hot_key_filter.h"
#include "platform/qt_settings_store.h"
#include "platform/window_handles.h"
#include "resources/dialogs/parameter_controls.h"
#include "resources/window_messages.h"
#include "tests/device/sim_instrument.h"
#include "tests/platform/gui_wait.h"
#include "tests/platform/scripted_prompts.h"

// Ends each request run by completing the engine's request, as the main window does.
class CompletionWindow : public QObject {
public:
    explicit CompletionWindow(Engine& engine)
        : engine_(engine), handle(window_handles::Add(this)) {}
    ~CompletionWindow() override { window_handles::Remove(handle); }

    bool event(QEvent* event) override {
        window_handles::AwaitPosters();  // the event was made on the posting thread
        if (event->type() == PostedMessageEvent::EventType()) {
            engine_.CheckCompletion();
            return true;
        }
        return QObject::event(event);
    }

private:
    Engine& engine_;

public:
    const WindowHandle handle;
};

// Scripted prompts that also note the write grid's status images when a message other than
// the question before a write shows.
class SnapshotPrompts : public ScriptedPrompts {
public:
    int Message(QWidget* parent, const MessageRequest& request) override {
        if (grid != nullptr && request.icon != PromptIcon::Question) {
            std::vector<int> images;
            for (int row = 0; row < grid->ItemCount(); ++row) {
                images.push_back(grid->CellImage(row, ParameterListCtrl::kNameColumn));
            }
            imagesAtMessage.push_back(images);
        }
        return ScriptedPrompts::Message(parent, request);
    }

    GridListCtrl* grid = nullptr;
    std::vector<std::vector<int>> imagesAtMessage;
};

// Per-user settings in a temporary scope of their own.
struct SettingsScope {
    QTemporaryDir dir;
    QtSettingsStore store{QtSettingsStore::File{dir.filePath("tarvik-setup.ini")}};
    AccessCodeVault vault{dir.filePath("tarvik-setup.key").toStdString()};
    Settings settings{store, vault};
};

// A parameters page against the simulated instrument, with its settings in a temporary
// scope and scripted prompts; the edits go through the grid's own editors.
template <class Page>
class ParameterPageTest : public testing::Test {
protected:
    static constexpr int kValueColumn = ParameterListCtrl::kWriteColumn;
    static constexpr int kReadColumn = ParameterListCtrl::kReadColumn;

    // The instrument of a scenario and sensor types, served over TCP or the pty.
    explicit ParameterPageTest(sim::InstrumentScenario scenario = {},
                               std::vector<std::string> sensorTypes = {"Elchem", "Elchem", "Elchem",
                                                                       "Elchem"},
                               bool serial = false)
        : sim(std::move(scenario), std::move(sensorTypes)) {
        sim.Attach(engine, serial);
        engine.Register(completion.handle, MSG_LINK_STATE);
    }
    ~ParameterPageTest() override {
        window.reset();
        engine.StopCurrent();
        engine.Unregister(completion.handle);
        page.reset();
    }

    // Whether the page has taken what its read brings.
    virtual bool ReadTaken() = 0;

    // The page made, initialised and enabled; its first read done.
    void Open() {
        page = std::make_unique<Page>(nullptr, settings, engine);
        page->Create();
        prompts.grid = &Grid();
        page->show();
        page->setEnabled(true);
        WaitRead();
    }

    // The read has ended and the page has taken its end (its read button is back).
    void WaitRead() {
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return engine.engineState == EngineState::Idle && ReadTaken() &&
                   page->Control(parameter_controls::kRead)->isEnabled();
        }));
    }

    auto& Grid() { return page->WriteGrid(); }

    // Opens a cell's editor, lets the script edit it and ends the edit as Enter does; then
    // waits for the page to take the change.
    template <class Editor>
    void EditRow(int row, const std::function<void(Editor&)>& edit) {
        EditRowOf<Editor>(Grid(), row, edit);
    }

    template <class Editor>
    void EditRowOf(ParameterListCtrl& grid, int row, const std::function<void(Editor&)>& edit) {
        grid.EditCell(row, kValueColumn);
        QPointer<Editor> editor = grid.viewport()->template findChild<Editor*>();
        ASSERT_FALSE(editor.isNull());
        edit(*editor);
        if (auto* combo = qobject_cast<QComboBox*>(editor.data())) {
            emit combo->activated(combo->currentIndex());
        } else {
            QTest::keyClick(editor.data(), Qt::Key_Return);
        }
        ASSERT_TRUE(ProcessEventsUntil([&] { return editor.isNull(); }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void Choose(int row, int entry) { ChooseIn(Grid(), row, entry); }

    void ChooseIn(ParameterListCtrl& grid, int row, int entry) {
        EditRowOf<QComboBox>(grid, row,
                             [entry](QComboBox& combo) { combo.setCurrentIndex(entry); });
    }

    // Opens a cell's editor and clicks into the read column of the first row, as a user who
    // changes nothing does; then lets the page take whatever the grid told it.
    void OpenAndLeave(int row) {
        const QModelIndex cell = Grid().model()->index(row, kValueColumn);
        Grid().EditCell(row, kValueColumn);
        ASSERT_NE(Grid().indexWidget(cell), nullptr) << row;
        const QRect away = Grid().visualRect(Grid().model()->index(0, kReadColumn));
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, away.center());
        ASSERT_EQ(Grid().indexWidget(cell), nullptr) << row;  // the editor was closed
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void Type(int row, const QString& text) {
        EditRow<QLineEdit>(row, [&text](QLineEdit& edit) {
            edit.clear();
            QTest::keyClicks(&edit, text);
        });
    }

    void PickDate(int row, QDate date) {
        EditRow<QDateEdit>(row, [date](QDateEdit& edit) { edit.setDate(date); });
    }

    void ClickCheckBox(int row) {
        const QRect cell =
            Grid().visualRect(Grid().model()->index(row, ParameterListCtrl::kNameColumn));
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void SetOption(int id, bool checked) {
        if (page->IsChecked(id) != checked) {
            page->template ControlAs<QAbstractButton>(id)->click();
        }
    }

    // Presses "Записать (F1)" and waits for the write's message and the read after it; the
    // question before the write, when asked, takes the next scripted answer (OK by default).
    void Write() {
        const size_t shown = prompts.messages.size();
        ASSERT_TRUE(page->Control(parameter_controls::kWrite)->isEnabled());
        page->template ControlAs<QAbstractButton>(parameter_controls::kWrite)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return OutcomesSince(shown) > 0; }));
        WaitRead();
    }

    // The messages shown from index first on other than the question before a write.
    size_t OutcomesSince(size_t first) const {
        size_t outcomes = 0;
        for (size_t i = first; i < prompts.messages.size(); ++i) {
            outcomes += prompts.messages[i].icon != PromptIcon::Question ? 1 : 0;
        }
        return outcomes;
    }

    // The questions asked before writes.
    std::vector<std::string> Questions() const {
        std::vector<std::string> questions;
        for (const MessageRequest& message : prompts.messages) {
            if (message.icon == PromptIcon::Question) {
                questions.push_back(message.text);
            }
        }
        return questions;
    }

    // The page made in another settings scope, not enabled.
    std::unique_ptr<Page> PageElsewhere(SettingsScope& other) {
        auto made = std::make_unique<Page>(nullptr, other.settings, engine);
        made->Create();
        return made;
    }

    // Saves the whole profile through the page's button into a file of this scope; its path.
    std::string SaveProfileFile() {
        const std::string file = dir.filePath("profile.ini").toStdString();
        prompts.fileAnswers.push_back(file);
        page->template ControlAs<QAbstractButton>(parameter_controls::kSaveProfile)->click();
        return file;
    }

    // Loads a profile file through a page's command, as its button would.
    void LoadProfileFile(Page& into, const std::string& file) {
        prompts.fileAnswers.push_back(file);
        into.OnCommand(parameter_controls::kLoadProfile);
    }

    // The write column and the images of another page's grid are those of this page's.
    void ExpectSameGrid(Page& other) {
        for (int row = 0; row < Grid().ItemCount(); ++row) {
            EXPECT_EQ(other.WriteGrid().ItemText(row, kValueColumn),
                      Grid().ItemText(row, kValueColumn))
                << row;
            EXPECT_EQ(other.WriteGrid().CellImage(row, ParameterListCtrl::kNameColumn),
                      Grid().CellImage(row, ParameterListCtrl::kNameColumn))
                << row;
        }
    }

    // The main window over this engine with the page of kind in tab; the page made.
    Page* OpenInMainWindow(PageKind kind, int tab) {
        windowPages.Set(kind, [this](QWidget* parent) -> std::unique_ptr<TabPage> {
            auto made = std::make_unique<Page>(parent, settings, engine);
            windowPage = made.get();
            return made;
        });
        window =
            std::make_unique<CTarvikMcSetupDlg>(settings, engine, windowPages, MainWindowDialogs{});
        window->Create();
        window->SelectTab(tab);
        return windowPage;
    }

    // Presses a hot key anywhere in the main window.
    void PressKey(int key) { window_handles::Post(window->Handle(), MSG_HOTKEY, key, 0); }

    // Writes blocks to the instrument through the engine, before the page is made.
    void WriteDirectly(const DeviceWriteSet& set) {
        ASSERT_TRUE(engine.WriteDevice(set));
        ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
    }

    // Column 2 and the images of column 1, row by row.
    std::vector<std::pair<QString, int>> WriteColumn() {
        std::vector<std::pair<QString, int>> cells;
        for (int row = 0; row < Grid().ItemCount(); ++row) {
            cells.emplace_back(Grid().ItemText(row, kValueColumn),
                               Grid().CellImage(row, ParameterListCtrl::kNameColumn));
        }
        return cells;
    }

    ProfileRecord StoredProfile() {
        store.Sync();
        return LoadProfile(static_cast<const ISettingsStore&>(store));
    }

    SettingsScope scope;
    QTemporaryDir& dir = scope.dir;
    QtSettingsStore& store = scope.store;
    Settings& settings = scope.settings;
    SnapshotPrompts prompts;
    PromptsGuard guard{prompts};
    QtMessagePoster poster;
    SimInstrument sim;
    Engine engine{poster};
    CompletionWindow completion{engine};
    std::unique_ptr<Page> page;
    PageSet windowPages;
    Page* windowPage = nullptr;
    std::unique_ptr<CTarvikMcSetupDlg> window;
};
