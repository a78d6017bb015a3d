/*
 * Tests the main window by running the tool in-process with probe pages in place of its own pages
 * and scripted answers in place of user input. A typical test calls Tool() to store settings and
 * start the tool, then ShortenPauses() or ChangeDialogs() to adjust it, then Run(), whose script
 * sends commands to the open window and ends it with IDCANCEL. The order matters, because Tool()
 * creates the engine and the dialogs that the later steps touch. Results are read from the state
 * shared by the fixture: recorded messages and modal dialogs, the probes' counters and the engine.
 * Links lead to a refusing loopback port, a local listener or the simulated instrument, so no
 * device has to be attached.
 */
#include "app/tarvik_mc_setup_dlg.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "app/demo_instrument.h"
#include "app/serial_adapter_texts.h"
#include "app/service_history.h"
#include "app/tarvik_mc_setup_app.h"
#include "config/access_code_vault.h"
#include "config/build_defaults.h"
#include "config/settings.h"
#include "device/engine.h"
#include "history/history_store.h"
#include "modbus/register_map.h"
#include "platform/hot_key_filter.h"
#include "platform/qt_settings_store.h"
#include "platform/tab_control.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/main_layout.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"
#include "tests/platform/gui_wait.h"
#include "tests/platform/scripted_prompts.h"
#include "tests/transport/link_peers.h"

namespace {

// Id of the edit on every probe page; the hot-key test looks the editor up by it to give it the
// focus.
constexpr int kPageEditor = 5000;
// One template row serves all page kinds, so each probe has a widget that can hold the keyboard
// focus.
constexpr ControlTemplate kProbeControls[] = {{kPageEditor, ControlKind::Edit, "", 10, 10, 80, 13}};

// A page that records what the main window asks of it; while active it takes the
// measurement messages, as the measurement page does.
class ProbePage : public TabPage {
public:
    // The engine pointer is taken by reference because the page factories are set up before Tool()
    // has created an engine.
    ProbePage(const DialogTemplate& layout, QWidget* parent, Engine*& engine)
        : TabPage(layout, parent), engine_(engine) {}

    // Returns true for every message but counts only MSG_MEASUREMENTS, so a test may register the
    // page for other messages without disturbing the count.
    bool OnMessage(uint32_t message, intptr_t /*wParam*/, intptr_t /*lParam*/) override {
        measurements += message == MSG_MEASUREMENTS ? 1 : 0;
        return true;
    }
    // The key arrives as a Windows virtual-key number, not a Qt::Key: F1 is recorded as "key 112",
    // F2 as "key 113" and ESC as "key 27".
    void OnKey(int key) override { events.push_back("key " + std::to_string(key)); }
    void ReadCommand() override { events.emplace_back("read"); }
    void WriteCommand() override { events.emplace_back("write"); }

    std::vector<std::string> events;
    int activations = 0;
    int deactivations = 0;
    int measurements = 0;

protected:
    // Registration follows activation, so measurements grows only while this page is the current
    // one. The engine pointer must be set by then; Tool() does that before Run() opens the window.
    void Activate() override {
        ++activations;
        engine_->Register(Handle(), MSG_MEASUREMENTS);
    }
    // Takes the handle off the engine's list, so a hidden page stops counting.
    void Deactivate() override {
        ++deactivations;
        engine_->Unregister(Handle());
    }

private:
    // A reference to the fixture's pointer, so a page uses whichever engine the latest Tool() call
    // created.
    Engine*& engine_;
};

// The sessions of a history file, each as "link|ended", as another program reads them.
std::vector<std::string> SessionRows(const std::string& file) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    // If the file cannot be opened, the result is an empty list, which a comparison with the
    // expected rows then reports.
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        // The lambda captures nothing, since only then does it convert to the plain C callback
        // SQLite takes; the row list travels through the void pointer instead.
        const auto add = [](void* out, int, char** values, char**) {
            // SQLite passes column values as text, so the IS NOT NULL test arrives as "0" or "1":
            // an ended session on COM1 reads "COM1 115200|1".
            static_cast<std::vector<std::string>*>(out)->push_back(std::string(values[0]) + "|" +
                                                                   values[1]);
            // A non-zero return would make sqlite3_exec stop after this row.
            return 0;
        };
        sqlite3_exec(db, "SELECT link, ended IS NOT NULL FROM sessions ORDER BY id", add, &rows,
                     nullptr);
    }
    // Called after a failed open too: SQLite normally hands out a handle even then, and closing a
    // null one does nothing.
    sqlite3_close(db);
    return rows;
}

// Fixture that owns the tool, its settings directory and the recorders. One test may call Tool()
// several times; the settings file stays between the calls, so values stored earlier remain unless
// they are overwritten.
class MainWindowTest : public testing::Test {
protected:
    MainWindowTest() : guard_(prompts) {
        // Registers one factory per page kind. Nothing is built here: a factory runs when the
        // window creates that page, so link types with fewer tabs leave some kinds without a
        // probe.
        for (size_t kind = 0; kind < kPageKinds; ++kind) {
            pages.Set(static_cast<PageKind>(kind), [this, kind](QWidget* parent) {
                // A deque does not move its elements when it grows at the end, so layout
                // references given to earlier pages stay valid as more are added.
                const DialogTemplate& layout = layouts_.emplace_back(DialogTemplate{
                    .id = 6000 + static_cast<int>(kind),
                    .caption = "",
                    .cx = 600,
                    .cy = 300,
                    .controls = kProbeControls,
                });
                auto page = std::make_unique<ProbePage>(layout, parent, engine);
                // Only an observing pointer is kept; ownership passes to the caller with the
                // return. It dangles once the window's pages are destroyed, and a later window
                // replaces only the kinds it builds.
                probes[static_cast<PageKind>(kind)] = page.get();
                return page;
            });
        }
    }

    // The tool on a settings file of the test's own, with connection values stored first.
    CTarvikMcSetupApp& Tool(const std::function<void(QtSettingsStore&)>& store = {},
                            AppOptions options = {}) {
        // Demo runs keep the settings path they were given; other runs are pointed into the
        // temporary directory so that they never touch a user's settings.
        if (options.demo == AppOptions::Demo::None) {
            options.settingsFile = SettingsPath().toStdString();
        }
        // The values are written and synced before the application object exists, so the tool
        // finds them in the file just as it would find those of an earlier run.
        if (store) {
            QtSettingsStore file(
                QtSettingsStore::File{QString::fromStdString(options.settingsFile)});
            store(file);
            file.Sync();
        }
        // The new application is constructed before the assignment destroys the previous one;
        // Start() comes after that, when only the new one is left.
        tool_ = std::make_unique<CTarvikMcSetupApp>(options, pages);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the tool.
        EXPECT_TRUE(tool_->Start());
        // Must be refreshed on each call: the engine of the previous tool is gone by now, and the
        // pages read this pointer when they activate.
        engine = &tool_->GetEngine();
        return *tool_;
    }

    // Runs the main window with a script that works on it while it is open.
    void Run(const std::function<void(CTarvikMcSetupDlg&)>& script) {
        // The script is found by dialog id, and this id belongs to the main window, which is what
        // makes the downcast below valid. A failing ASSERT inside a script leaves only the script,
        // not the test around it.
        prompts.dialogScripts[IDD_TARVIKMCSETUP_DIALOG] = [script](DialogWindow& window) {
            script(static_cast<CTarvikMcSetupDlg&>(window));
        };
        tool_->RunMainWindow();
    }

    // A loopback port bound but not listening: a connect is refused at once, and nothing
    // else can take the port while the tests run.
    static uint16_t RefusingPort() {
        // Static, so the port stays bound from the first call to the end of the process and every
        // test gets the same number.
        static const LoopbackListener bound(false);
        return bound.Port();
    }

    // Stores values for both kinds of link, so a test picks one by type alone: 0 gives the serial
    // layout, 1 the network layout, and 2 names no link type yet is accepted without the
    // connection dialog.
    static void StoreUsableLink(QtSettingsStore& store, int type) {
        store.WriteInt("Connection", "Type", type);
        store.WriteInt("Connection", "ModbusPort", 3);
        // The address is stored as one integer, highest byte first: 0x7F000001 is 127.0.0.1.
        store.WriteInt("Connection", "IP", 0x7F000001);
        store.WriteInt("Connection", "IpPort", RefusingPort());  // the poll fails at once
    }

    // Ids of the modal dialogs in the order they were recorded, collected since the test last
    // cleared prompts.modals.
    std::vector<int> ModalIds() const {
        std::vector<int> ids;
        for (const auto& modal : prompts.modals) {
            ids.push_back(modal.dialogId);
        }
        return ids;
    }

    CTarvikMcSetupApp& tool() { return *tool_; }

    // Short protocol pauses: the pacing is not under test here.
    void ShortenPauses() {
        // Needs the engine, so call it after Tool(), and before Run() so that the start-up poll
        // already uses the short pauses. Fields not set here keep their defaults.
        ModbusTiming timing;
        timing.readPauseMs = 2;
        timing.attemptPauseMs = 5;
        engine->Channel().SetTiming(timing);
        engine->SetTiming({.pollWait = std::chrono::milliseconds(5)});
    }
    // Also fixes where the access-code key lies, as its path is derived from this one by
    // KeyFileBeside().
    QString SettingsPath() const { return dir_.filePath(QStringLiteral("tarvik-setup.conf")); }

    // The desktop's windows with one of them replaced.
    void ChangeDialogs(const std::function<void(MainWindowDialogs&)>& change) {
        // Starts from the full desktop set, so a test replaces just the window it fakes and the
        // others keep working. It uses tool_, so it has to follow Tool().
        MainWindowDialogs dialogs =
            DesktopDialogs(tool_->GetSettings(), tool_->Store(), tool_->GetEngine());
        change(dialogs);
        tool_->SetDialogs(std::move(dialogs));
    }

    // Members are destroyed in reverse order of declaration, so tool_, declared last, goes first,
    // while the prompts, page layouts, settings directory and guard still exist.
    ScriptedPrompts prompts;
    PageSet pages;
    // Filled by the page factories as pages are built. A test that opens several windows clears it
    // between them, so that no pointer to a destroyed page is left and a kind that was not built
    // is seen as missing.
    std::map<PageKind, ProbePage*> probes;
    // Not owned; it points into tool_ and changes with every Tool() call.
    Engine* engine = nullptr;

private:
    PromptsGuard guard_;
    QTemporaryDir dir_;
    std::deque<DialogTemplate> layouts_;
    std::unique_ptr<CTarvikMcSetupApp> tool_;
};

// The first number is not shown, and the last two words are joined as patch * 65536 + tweak,
// padded to two digits: {0, 1, 0, 1} gives "1.01", and {0, 2, 1, 0} gives 1 * 65536 + 0, hence
// "2.65536".
TEST(VersionTextTest, ShowsTheProductVersionWords) {
    struct Case {
        std::array<uint16_t, 4> version;
        std::string text;
    };
    const Case cases[] = {
        {{0, 1, 0, 29}, "версия 1.29"},
        {{0, 1, 0, 1}, "версия 1.01"},
        {{0, 2, 1, 0}, "версия 2.65536"},
    };
    for (const Case& c : cases) {
        const auto [major, minor, patch, tweak] = c.version;
        EXPECT_EQ(VersionText(ProductVersionWords(major, minor, patch, tweak)), c.text);
    }
}

TEST_F(MainWindowTest, FirstStartAsksForTheConnectionAndCancellingEndsTheTool) {
    // An empty store, and one whose file is damaged: neither keeps the tool from starting.
    static const char kDamaged[] = "\x00\xff[Conn\n=\x01Type";
    // The explicit length matters: the damaged text begins with a zero byte, so without it
    // QByteArray would stop there and repeat the empty case. The -1 drops the terminator.
    for (const QByteArray& content : {QByteArray(), QByteArray(kDamaged, sizeof kDamaged - 1)}) {
        // The recorder outlives the loop pass, so it is emptied to let the exact comparison below
        // see this start only.
        prompts.modals.clear();
        QFile file(SettingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        CTarvikMcSetupApp& tool = Tool();
        EXPECT_EQ(tool.GetSettings().linkType, LinkType::None);
        int tabsWhileAsking = 0;
        // Runs inside the connection dialog, at a moment when the main window object and its tabs
        // already exist.
        prompts.dialogScripts[IDD_CONNECTION] = [&](DialogWindow& dialog) {
            tabsWhileAsking = tool.MainWindow()->Tabs().PageCount();
            dialog.OnCommand(IDCANCEL);
        };
        tool.RunMainWindow();
        EXPECT_EQ(ModalIds(), std::vector<int>{IDD_CONNECTION});  // the main window never ran
        EXPECT_EQ(tabsWhileAsking, 8);                            // the serial layout
        EXPECT_EQ(tool.GetEngine().engineState, EngineState::Off);
        EXPECT_EQ(tool.GetEngine().linkType, LinkType::None);
    }
}

// An adapter chosen by its stable name and not plugged in is named at start-up; a port
// without such a name says nothing until it is used.
TEST_F(MainWindowTest, AnUnpluggedAdapterIsNamedAtStart) {
    const std::string stable = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0";
    // Type 0 with port 3 makes the COM3 entry the one in use, so its missing adapter matters.
    Tool([&](QtSettingsStore& store) {
        StoreUsableLink(store, 0);
        store.WriteString("Ports", "COM3", stable);
    });
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0].text, MissingAdapterText(3, stable));
    // The message also has to show a readable name: the by-id link name with its underscores
    // turned into spaces.
    EXPECT_NE(prompts.messages[0].text.find("FTDI FT232R USB UART A10K1234"), std::string::npos);
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Warning);

    prompts.messages.clear();
    // The link type and port stay in the settings file from the first start; only the COM3 entry
    // changes, to a plain device path.
    Tool([&](QtSettingsStore& store) { store.WriteString("Ports", "COM3", "/dev/ttyUSB7"); });
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(MainWindowTest, LayoutFollowsTheStoredLinkType) {
    struct Case {
        int linkType;
        std::vector<StringId> titles;
    };
    using enum StringId;
    // The order is significant: other tests select tabs by their index here, such as 3 for the
    // device parameters.
    const std::vector<StringId> serial = {
        kTabMeasurements, kTabSensorParameters, kTabTerminal,           kTabDeviceParameters,
        kTabCalibration,  kTabEventJournal,     kTabMeasurementJournal, kTabAveragingJournal};
    const Case cases[] = {
        {0, serial},
        {1,
         {kTabMeasurements, kTabDeviceParameters, kTabEventJournal, kTabMeasurementJournal,
          kTabAveragingJournal}},
        {2, serial},  // usable as it is: no connection dialog
    };
    for (const Case& c : cases) {
        Tool([&](QtSettingsStore& store) { StoreUsableLink(store, c.linkType); });
        std::vector<QString> titles;
        Run([&](CTarvikMcSetupDlg& window) {
            for (int i = 0; i < window.TabWidget()->Count(); ++i) {
                titles.push_back(window.TabWidget()->ItemText(i));
            }
            window.OnCommand(IDCANCEL);
        });
        // Fatal on a mismatch, because the loop below indexes both lists by the same counter.
        ASSERT_EQ(titles.size(), c.titles.size()) << c.linkType;
        for (size_t i = 0; i < titles.size(); ++i) {
            EXPECT_EQ(titles[i], Utf8(c.titles[i])) << c.linkType << " tab " << i;
        }
        EXPECT_EQ(ModalIds().back(), IDD_TARVIKMCSETUP_DIALOG);
        // A probe exists only if the window built that page, so the count shows that a network
        // link leaves the sensor page uncreated and not merely hidden.
        EXPECT_EQ(probes.count(PageKind::Sensor), c.linkType == 1 ? 0U : 1U);
        // Without this, the sensor probe of a serial case would still be counted in the network
        // case that follows.
        probes.clear();
    }
}

TEST_F(MainWindowTest, OnlyTheCurrentPageIsActive) {
    Tool([](QtSettingsStore& store) { StoreUsableLink(store, 2); });
    Run([&](CTarvikMcSetupDlg& window) {
        ProbePage& first = *probes[PageKind::Measurement];
        ProbePage& device = *probes[PageKind::Modbus];
        EXPECT_TRUE(first.isEnabled() && first.isVisible());
        EXPECT_FALSE(device.isEnabled() || device.isVisible());
        // Pages share one rectangle even while hidden, so switching tabs needs no new layout.
        EXPECT_EQ(first.geometry(), probes[PageKind::AvJournal]->geometry());
        // QRect::adjusted adds to the left, top, right and bottom edges in turn, so the page
        // reaches 2 pixels further left, 1 further right and 2 further down than the tab control's
        // display area.
        EXPECT_TRUE(window.TabWidget()->DisplayRect().adjusted(-2, 0, 1, 2) == first.geometry());

        window.SelectTab(3);
        EXPECT_EQ(window.Tabs().CurrentIndex(), 3);
        // Exactly one deactivation: the old page must be unregistered from the engine, or two
        // pages would receive measurements.
        EXPECT_EQ(first.deactivations, 1);
        EXPECT_FALSE(first.isEnabled() || first.isVisible());
        EXPECT_EQ(device.activations, 1);
        EXPECT_TRUE(device.isEnabled() && device.isVisible());

        window.SelectTab(3);  // the same tab again changes nothing
        EXPECT_EQ(device.activations, 1);
        window.OnCommand(IDCANCEL);
    });
}

TEST_F(MainWindowTest, HotKeysFromAFocusedEditorReachTheCurrentPage) {
    struct Case {
        int tab;
        Qt::Key key;
        PageKind page;
        std::vector<std::string> events;
    };
    using enum PageKind;
    // What a key does depends on the page. The sensor page gets F1 as write and F2 as read,
    // calibration gets only F2, the terminal gets nothing for F2, and the measurement, device and
    // journal rows expect the raw key number. An empty list means the key must not reach the page.
    const Case cases[] = {
        {0, Qt::Key_F2, Measurement, {"key 113"}},
        {1, Qt::Key_F1, Sensor, {"write"}},
        {1, Qt::Key_F2, Sensor, {"read"}},
        {1, Qt::Key_Escape, Sensor, {}},
        {2, Qt::Key_F2, Terminal, {}},
        {3, Qt::Key_Escape, Modbus, {"key 27"}},
        {4, Qt::Key_F2, Calibration, {"read"}},
        {4, Qt::Key_F1, Calibration, {}},
        {7, Qt::Key_F1, AvJournal, {"key 112"}},
    };
    Tool([](QtSettingsStore& store) { StoreUsableLink(store, 2); });
    Run([&](CTarvikMcSetupDlg& window) {
        // Qt gives a widget the focus only within the active window, so without this the focus
        // check below would fail.
        QApplication::setActiveWindow(&window);
        for (const Case& c : cases) {
            window.SelectTab(c.tab);
            ProbePage& page = *probes[c.page];
            page.events.clear();
            auto* editor = page.ControlAs<QLineEdit>(kPageEditor);
            editor->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), editor);
            // The key is sent to the native window handle, not to the editor, so it takes the
            // application's own delivery path, including whatever handles hot keys ahead of the
            // focused widget.
            QTest::keyClick(window.windowHandle(), c.key);
            QCoreApplication::processEvents();
            EXPECT_EQ(page.events, c.events) << "tab " << c.tab << " key " << c.key;
        }
        EXPECT_FALSE(window.Ended());  // ESC is no way to close the tool
        window.OnCommand(IDCANCEL);
    });
}

// A key pressed in a window over the main window is that window's: the passwords dialog and
// a message box each take F1 and ESC without the page behind hearing of them.
TEST_F(MainWindowTest, HotKeysInAWindowOverTheMainWindowDoNothingToThePage) {
    const auto press = [](QWidget& over) {
        for (const Qt::Key key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_Escape}) {
            QTest::keyClick(over.windowHandle(), key);
            QCoreApplication::processEvents();
        }
    };
    Tool([](QtSettingsStore& store) { StoreUsableLink(store, 2); });
    Run([&](CTarvikMcSetupDlg& window) {
        window.SelectTab(3);
        ProbePage& page = *probes[PageKind::Modbus];
        page.events.clear();
        // Guards against an empty success: if the dialog never opened, no keys would be pressed
        // and the page's event list would be empty anyway.
        bool pressed = false;
        prompts.dialogScripts[IDD_PASSWORDS] = [&](DialogWindow& dialog) {
            QApplication::setActiveWindow(&dialog);
            press(dialog);
            pressed = true;
            dialog.OnCommand(IDCANCEL);
        };
        // The dialog runs inside this call, so its script has finished when the call returns.
        window.OnCommand(main_dialog::kPasswords);
        EXPECT_TRUE(pressed);

        QMessageBox box(QMessageBox::Information, QStringLiteral("Tarvik-M Setup"),
                        QStringLiteral("Запись выполнена успешно."), QMessageBox::Ok, &window);
        // show() returns at once, unlike exec(), which lets the test go on and press keys; the
        // modality exec() would bring is therefore set by hand.
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        QApplication::setActiveWindow(&box);
        press(box);
        box.close();
        EXPECT_EQ(page.events, std::vector<std::string>{});

        QApplication::setActiveWindow(&window);  // back in the main window the keys act
        QTest::keyClick(window.windowHandle(), Qt::Key_F1);
        QCoreApplication::processEvents();
        EXPECT_EQ(page.events, std::vector<std::string>{"key 112"});
        window.OnCommand(IDCANCEL);
    });
}

TEST_F(MainWindowTest, PortProblemIsReportedOnceUntilTheConnectionDialogIsUsed) {
    struct Case {
        int comPort;  // in the engine when the sensor read ends
        StringId text;
    };
    // The port number picks the text: 3 maps to a device path that does not exist, so opening it
    // fails, while 0 means that no port is chosen.
    const Case cases[] = {{3, StringId::kPortOpenFailed}, {0, StringId::kPortNotConfigured}};
    for (const Case& c : cases) {
        prompts.messages.clear();
        Tool([](QtSettingsStore& store) {
            StoreUsableLink(store, 0);
            store.WriteString("Ports", "COM3", "/nonexistent/tty-of-a-test");
        });
        ChangeDialogs([&](MainWindowDialogs& dialogs) {
            // Returning false stands for a cancelled dialog.
            dialogs.runConnection = [](QWidget*) { return false; };
        });
        Run([&](CTarvikMcSetupDlg& window) {
            // The start-up poll failed to open the port: that alone is not reported.
            QCoreApplication::processEvents();
            EXPECT_TRUE(prompts.messages.empty());
            // Set directly in the engine, past the settings, so that the failed Connect() below
            // leaves the port state this case needs.
            engine->comPort = c.comPort;
            engine->Connect(false);
            // Posts the change from reading a sensor to idle without a real read; the window hears
            // of it only when the events are processed.
            const auto sensorReadEnds = [&] {
                engine->PostEngineState(EngineState::ReadSensor, EngineState::Idle);
                QCoreApplication::processEvents();
            };
            // Two reads end with the same problem, yet one message is expected.
            sensorReadEnds();
            sensorReadEnds();
            ASSERT_EQ(prompts.messages.size(), 1U);
            EXPECT_EQ(prompts.messages[0].text, StringText(c.text));
            EXPECT_EQ(prompts.messages[0].caption, StringText(StringId::kCaptionWarning));
            EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Warning);

            // Opening the dialog re-arms the report even though nothing was changed, so the next
            // failed read brings the second message.
            window.OnCommand(main_dialog::kConnection);  // used, even when cancelled
            sensorReadEnds();
            EXPECT_EQ(prompts.messages.size(), 2U);
            window.OnCommand(IDCANCEL);
        });
    }
}

// The network link's fast exchange is chosen; the instrument does not answer, so after two
// failed attempts the link keeps to standard pacing and the window says so, while the
// stored choice stays.
TEST_F(MainWindowTest, ALinkThatFellBackToStandardPacingIsTold) {
    Tool([](QtSettingsStore& store) {
        StoreUsableLink(store, 1);
        store.WriteInt("Connection", "FastWifi", 1);
    });
    ShortenPauses();
    Run([&](CTarvikMcSetupDlg& window) {
        EXPECT_EQ(engine->Channel().ChosenPacing(), ModbusPacing::Fast);
        const QString told = Utf8(StringText(StringId::kPacingFellBack));
        // The attempts fail away from this script, so it keeps processing events until the status
        // text appears or the wait gives up.
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return window.ControlText(main_dialog::kPacingStatus) == told; }));
        EXPECT_TRUE(engine->Channel().FellBack());
        EXPECT_TRUE(tool().GetSettings().FastPacing(LinkType::Network));
        window.OnCommand(IDCANCEL);
    });
}

TEST_F(MainWindowTest, ChangedConnectionReconnectsOrAsksForARestart) {
    struct Case {
        LinkType newLinkType;
        bool restart;
    };
    // The stored link type 2 names no link type and passes as usable.
    const Case cases[] = {{static_cast<LinkType>(2), false}, {LinkType::Network, true}};
    for (const Case& c : cases) {
        prompts.messages.clear();
        Tool([](QtSettingsStore& store) { StoreUsableLink(store, 2); });
        ChangeDialogs([&](MainWindowDialogs& dialogs) {
            // Plays an accepted dialog: it edits the live settings and returns true, and the
            // window has to act on the difference.
            dialogs.runConnection = [&](QWidget*) {
                tool().GetSettings().linkType = c.newLinkType;
                tool().GetSettings().comPort = 7;
                return true;
            };
        });
        std::vector<std::pair<intptr_t, intptr_t>> states;
        Run([&](CTarvikMcSetupDlg& window) {
            QCoreApplication::processEvents();
            ProbePage& page = *probes[PageKind::Measurement];
            engine->Register(page.Handle(), MSG_ENGINE_STATE);
            window.OnCommand(main_dialog::kConnection);
            EXPECT_EQ(window.Ended(), c.restart);
            if (!window.Ended()) {
                // The new port has reached the engine from the settings, without a restart.
                EXPECT_EQ(engine->comPort, 7);
                EXPECT_EQ(engine->engineState, EngineState::Idle);
                window.OnCommand(IDCANCEL);
            }
        });
        if (c.restart) {
            ASSERT_EQ(prompts.messages.size(), 1U);
            EXPECT_EQ(prompts.messages[0].text, StringText(StringId::kRestartRequired));
            EXPECT_EQ(engine->engineState, EngineState::Off);
        } else {
            EXPECT_TRUE(prompts.messages.empty());
        }
    }
}

TEST_F(MainWindowTest, NewAccessCodesAreInForceAfterOk) {
    Tool([](QtSettingsStore& store) { StoreUsableLink(store, 2); });
    bool accept = false;
    ChangeDialogs([&](MainWindowDialogs& dialogs) {
        dialogs.runPasswords = [&](QWidget*) {
            // Writes the new code on both calls, so the settings already differ after the refused
            // one. That shows it is the dialog's result, not the settings' content, that makes the
            // engine take the code over.
            tool().GetSettings().devicePassword = "Abcd1234";
            return accept;
        };
    });
    Run([&](CTarvikMcSetupDlg& window) {
        const std::string before = engine->DeviceCode();
        window.OnCommand(main_dialog::kPasswords);
        EXPECT_EQ(engine->DeviceCode(), before);
        accept = true;
        window.OnCommand(main_dialog::kPasswords);
        EXPECT_EQ(engine->DeviceCode(), "Abcd1234");
        window.OnCommand(IDCANCEL);
    });
}

// Stored codes that cannot be opened are told once at start-up, with the file and what to
// do about it; the run goes on with the built-in codes.
TEST_F(MainWindowTest, UnreadableAccessCodesAreToldAtStartUp) {
    struct Case {
        const char* name;
        std::function<void(const std::string& key)> spoil;
        const char* told;  // part of what the user is told to do
    };
    // Each case damages the key file in its own way and names a fragment of the advice expected
    // for it: restrict the permissions, delete the file, or enter the codes again.
    const Case cases[] = {
        {"exposed", [](const std::string& key) { chmod(key.c_str(), 0644); }, "chmod 600"},
        {"short",
         [](const std::string& key) {
             QFile file(QString::fromStdString(key));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("short");
         },
         "Удалите"},
        {"missing", [](const std::string& key) { std::remove(key.c_str()); }, "заново"},
    };
    for (const Case& c : cases) {
        prompts.messages.clear();
        // The previous case left its key file spoiled; removing it lets the codes be saved again
        // under a usable key.
        std::filesystem::remove(KeyFileBeside(SettingsPath().toStdString()));
        std::string key;
        // All of this happens before the tool is constructed: the code is saved properly with a
        // working key, then the key is spoiled, as if something had changed between two runs.
        Tool([&](QtSettingsStore& store) {
            StoreUsableLink(store, 2);
            key = KeyFileBeside(store.FileName());
            AccessCodeVault vault(key);
            Settings saved(store, vault);
            saved.devicePassword = "Abcd1234";
            ASSERT_EQ(saved.SaveAccessCodes(), VaultStatus::kOk);
            c.spoil(key);
        });
        ASSERT_EQ(prompts.messages.size(), 1U) << c.name;
        const MessageRequest& told = prompts.messages[0];
        EXPECT_NE(told.text.find(key), std::string::npos) << c.name << ": " << told.text;
        EXPECT_NE(told.text.find(c.told), std::string::npos) << c.name << ": " << told.text;
        EXPECT_EQ(told.icon, PromptIcon::Warning) << c.name;
        // The stored "Abcd1234" must not appear: a code that cannot be opened is replaced by the
        // built-in one.
        EXPECT_EQ(tool().GetSettings().devicePassword, build_defaults::kDeviceCode) << c.name;
    }
}

TEST_F(MainWindowTest, SecondTimerPressKeepsTheOpenStopwatch) {
    Tool([](QtSettingsStore& store) { StoreUsableLink(store, 2); });
    Run([&](CTarvikMcSetupDlg& window) {
        window.OnCommand(main_dialog::kTimer);
        DialogWindow* first = window.TimerWindow();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->isVisible());
        // The stopwatch opens with its corner on the main window's outer frame, title bar
        // included.
        EXPECT_EQ(first->pos(), window.frameGeometry().topLeft());
        window.OnCommand(main_dialog::kTimer);
        // The same pointer shows that the second press made no new window, which would have lost a
        // running time.
        EXPECT_EQ(window.TimerWindow(), first);
        window.OnCommand(IDCANCEL);
    });
}

TEST_F(MainWindowTest, EngineNotificationsEndRequestsAndOpenTheSensorErrorWindowOnce) {
    Tool([](QtSettingsStore& store) { StoreUsableLink(store, 2); });
    Run([&](CTarvikMcSetupDlg& window) {
        QCoreApplication::processEvents();
        // Set by hand, so that the link notification below finds a request to finish.
        engine->engineState =
            EngineState::ReadDevice;        // a device read whose worker has just finished
        const LoopbackListener instrument;  // takes the connection; nothing is asked of it
        ASSERT_TRUE(engine->ConnectTcp(1, kLoopback, instrument.Port(), false));  // Ready
        // With the link ready, this notification ends the pending device read and returns the
        // engine to Idle.
        engine->OnLinkState();
        QCoreApplication::processEvents();
        EXPECT_EQ(engine->engineState, EngineState::Idle);

        engine->OnSensorData();  // no error texts: no window
        QCoreApplication::processEvents();
        EXPECT_EQ(window.SensorErrorWindow(), nullptr);
        {
            // The inner block ends the life of this access object before the engine is notified.
            auto engineData = engine->Data();
            engineData->sensorData.DT.errorText = "101";
            engineData->sensorData.DT.errorValid = 1;
        }
        engine->OnSensorData();
        QCoreApplication::processEvents();
        DialogWindow* errors = window.SensorErrorWindow();
        ASSERT_NE(errors, nullptr);
        EXPECT_TRUE(errors->isVisible());
        engine->OnSensorData();
        QCoreApplication::processEvents();
        // A repeated notification reuses the open window instead of stacking another on top of it.
        EXPECT_EQ(window.SensorErrorWindow(), errors);
        window.OnCommand(IDCANCEL);
    });
}

// The whole start against the in-process simulated instrument: the poll runs and reaches
// the active page; closing while it runs stops the worker.
TEST_F(MainWindowTest, DemoStartReachesMeasurementPollingAndClosesCleanly) {
    struct Case {
        AppOptions::Demo link;
        int tabs;
    };
    const Case cases[] = {{AppOptions::Demo::Serial, 8}, {AppOptions::Demo::Tcp, 5}};
    for (const Case& c : cases) {
        AppOptions options;
        options.demo = c.link;
        Tool({}, options);
        ShortenPauses();
        Run([&](CTarvikMcSetupDlg& window) {
            EXPECT_EQ(window.Tabs().PageCount(), c.tabs);
            ProbePage& page = *probes[PageKind::Measurement];
            // Waiting for three messages shows that polling repeats, where one could come from a
            // single read.
            ASSERT_TRUE(ProcessEventsUntil([&] { return page.measurements >= 3; }));
            EXPECT_EQ(engine->LinkStateNow(), kOpPollMeasurements);
            EXPECT_EQ(engine->engineState, EngineState::Measurements);
            window.OnCommand(IDCANCEL);
            // Checked without processing events, so the worker must already have stopped and the
            // link closed when the command returns.
            EXPECT_EQ(engine->LinkStateNow(), Closed);
            EXPECT_EQ(engine->engineState, EngineState::Off);
        });
        EXPECT_TRUE(prompts.modals.back().result == IDCANCEL);
        EXPECT_EQ(tool().ExitInstance(), 0);
        probes.clear();
    }
}

// The demo's second instrument (every channel on) is reached by changing the connection,
// as an engineer does to clone a setup.
TEST_F(MainWindowTest, DemoSecondInstrumentIsReachedByChangingTheConnection) {
    for (const AppOptions::Demo link : {AppOptions::Demo::Serial, AppOptions::Demo::Tcp}) {
        AppOptions options;
        options.demo = link;
        Tool({}, options);
        ShortenPauses();
        const DemoInstrument& demo = *tool().Demo();
        ChangeDialogs([&](MainWindowDialogs& dialogs) {
            dialogs.runConnection = [&](QWidget*) {
                Settings& settings = tool().GetSettings();
                // Port settings for both links are filled in; the one that does not match the
                // current link has no effect on this case.
                settings.comPort = DemoInstrument::kComPorts[1];
                settings.tcpPort = link == AppOptions::Demo::Tcp ? demo.SecondTcpPort() : 502;
                return true;
            };
        });
        const auto someChannelOff = [this] {
            auto view = engine->Data();
            const DeviceData& data = view->deviceData;
            // Validity is tested first, because statuses not yet read say nothing about the
            // instrument.
            return data.statusValid &&
                   std::any_of(data.channelStatus.begin(), data.channelStatus.end(),
                               [](uint8_t status) { return status & channel_status::kOff; });
        };
        const auto allChannelsOn = [this] {
            auto view = engine->Data();
            const DeviceData& data = view->deviceData;
            // The check matters even more here: none_of is true for an empty or all-zero list, so
            // unread data would pass as "all channels on".
            return data.statusValid &&
                   std::none_of(data.channelStatus.begin(), data.channelStatus.end(),
                                [](uint8_t status) { return status & channel_status::kOff; });
        };
        Run([&](CTarvikMcSetupDlg& window) {
            // Shows that the first instrument was reached before the change; otherwise seeing all
            // channels on later would prove no switch.
            ASSERT_TRUE(ProcessEventsUntil(someChannelOff));
            window.OnCommand(main_dialog::kConnection);
            // A connection change restarts nothing; the measurement page's F2 does.
            ASSERT_TRUE(engine->StartMeasurements());
            ASSERT_TRUE(ProcessEventsUntil(allChannelsOn));
            window.OnCommand(IDCANCEL);
        });
        EXPECT_EQ(tool().ExitInstance(), 0);
        probes.clear();
    }
}

// The history knows the instrument from the start-up poll, so a calibration after a sensor read
// (which clears the device data) is recorded; a new link ends the session and leaves the next
// record out, saying so, until the instrument on it is read.
TEST_F(MainWindowTest, TheHistoryFollowsTheInstrumentOfEachLink) {
    QTemporaryDir data;
    // An unset variable is remembered as an empty string, which programs following the XDG
    // convention treat the same way.
    const std::string oldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    // Has to precede Tool(), so that the history file is created in the temporary directory; the
    // old value can return right after, once the tool has started.
    setenv("XDG_DATA_HOME", data.path().toStdString().c_str(), 1);
    AppOptions options;
    options.demo = AppOptions::Demo::Serial;
    Tool({}, options);
    setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    ShortenPauses();
    ServiceHistory& history = *ServiceHistory::Current();
    ChangeDialogs([&](MainWindowDialogs& dialogs) {
        dialogs.runConnection = [&](QWidget*) {
            tool().GetSettings().comPort = DemoInstrument::kComPorts[1];
            return true;
        };
    });
    const auto idle = [this] { return engine->engineState == EngineState::Idle; };
    // The two rows differ only in their point, so the stored point tells which of the records was
    // kept.
    const auto calibration = [](std::string point) {
        CalibrationRow row;
        row.channel = 1;
        row.point = std::move(point);
        return row;
    };
    const auto status = [](CTarvikMcSetupDlg& window) {
        return window.ControlText(main_dialog::kHistoryStatus).toStdString();
    };
    Run([&](CTarvikMcSetupDlg& window) {
        // The first poll points come after the identification.
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return probes[PageKind::Measurement]->measurements >= 3; }));
        ASSERT_TRUE(engine->ReadSensor(1));
        // Once the engine is idle, the sensor read has cleared the device data, so the record that
        // follows depends on what the history remembers from the poll.
        ASSERT_TRUE(ProcessEventsUntil(idle));
        history.RecordCalibration(*engine, calibration("C2"));
        EXPECT_EQ(status(window), "");

        window.OnCommand(main_dialog::kConnection);
        ASSERT_TRUE(engine->ReadSensor(1));
        ASSERT_TRUE(ProcessEventsUntil(idle));
        // Recorded while the second link's instrument is still unread, so it must be left out.
        history.RecordCalibration(*engine, calibration("C1"));
        // A sensor read does not identify the instrument; starting measurements does, which ends
        // the unidentified state awaited below.
        ASSERT_TRUE(engine->StartMeasurements());
        ASSERT_TRUE(ProcessEventsUntil([&] { return !status(window).empty(); }));
        EXPECT_EQ(status(window), StringText(StringId::kHistoryNotIdentified));
        ASSERT_TRUE(ProcessEventsUntil([&] { return history.Instrument(*engine).has_value(); }));
        window.OnCommand(IDCANCEL);
    });
    // Shuts the tool down before the file is read, so that the last session is already marked as
    // ended.
    EXPECT_EQ(tool().ExitInstance(), 0);

    const std::string file = data.filePath(QStringLiteral("Tarvik/history.sqlite")).toStdString();
    HistoryStore store(file, HistoryStore::Mode::Read);
    const auto calibrations = store.Calibrations({});
    // Two calibrations were recorded and one is stored: "C2", made on the identified first link.
    ASSERT_EQ(calibrations.size(), 1u);
    EXPECT_EQ(calibrations[0].calibration.point, "C2");
    const auto instruments = store.Instruments({});
    ASSERT_EQ(instruments.size(), 1u);  // both demo instruments carry the same serial number
    // The single instrument entry carries the link it was last seen on, the second port.
    EXPECT_EQ(instruments[0].seen.link, "COM2 115200");
    // One session per link in the order they were opened, each with an end: the first closed by
    // the connection change, the second by leaving the tool.
    EXPECT_EQ(SessionRows(file), (std::vector<std::string>{"COM1 115200|1", "COM2 115200|1"}));
    probes.clear();
}

}  // namespace
