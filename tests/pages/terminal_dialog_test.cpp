// The terminal page against the simulated instrument over a pseudo-terminal.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "pages/terminal/terminal_dialog.h"
#include "platform/grid_list_ctrl.h"
#include "resources/dialogs/terminal_layout.h"
#include "tests/pages/parameter_page_fixture.h"

namespace {

using namespace terminal_dialog;

constexpr int kSent = 1;
constexpr int kReceived = 2;

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class TerminalDialogTest : public testing::Test {
protected:
    TerminalDialogTest() : sim({}, {"Elchem", "Oksik", "Semi", "TcatPWR"}) {
        sim.Attach(engine, true);
        engine.Register(completion.handle, MSG_LINK_STATE);
        page = std::make_unique<TerminalDialog>(nullptr, engine);
        page->Create();
        page->show();
        page->setEnabled(true);
    }
    ~TerminalDialogTest() override {
        window.reset();
        engine.StopCurrent();
        engine.Unregister(completion.handle);
    }

    QLineEdit* Edit() { return page->ControlAs<QLineEdit>(kCommand); }
    GridListCtrl& Log() { return page->Log(); }

    void Type(const QString& text) {
        Edit()->clear();
        QTest::keyClicks(Edit(), text);
    }

    // Enter in the command field; waits for whatever runs to end and the page to take it.
    void Enter() {
        QTest::keyClick(Edit(), Qt::Key_Return);
        ASSERT_TRUE(ProcessEventsUntil([&] {
            SensorTerminalLog log;
            engine.CopyTerminalLog(log);
            return engine.engineState == EngineState::Idle &&
                   static_cast<size_t>(Log().ItemCount()) == log.size() &&
                   page->Control(kSend)->isEnabled();
        }));
    }

    void SendTyped(const QString& text) {
        Type(text);
        Enter();
    }

    // A key press and release as the desktop sends them to the command field.
    void Key(Qt::Key key, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(Edit(), &press);
        QCoreApplication::sendEvent(Edit(), &release);
    }

    std::pair<std::string, std::string> Row(int row) {
        return {Log().ItemText(row, kSent).toStdString(),
                Log().ItemText(row, kReceived).toStdString()};
    }

    std::string UnitAnswer() { return "@RAID " + std::to_string(sim.registers.Unit()); }

    // The log as saved through the button, into a file of the test's folder.
    std::string Save(const std::string& name = "saved.csv") {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        prompts.fileAnswers.push_back(path);
        page->ControlAs<QAbstractButton>(kSave)->click();
        return FileText(path);
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    PromptsGuard guard{prompts};
    QtMessagePoster poster;
    SimInstrument sim;
    Engine engine{poster};
    CompletionWindow completion{engine};
    std::unique_ptr<TerminalDialog> page;
    std::unique_ptr<CTarvikMcSetupDlg> window;
};

TEST_F(TerminalDialogTest, TypedTextGoesOutWithTheMarkInFront) {
    struct Case {
        QString typed;
        const char* sent;  // nullptr: nothing is sent
        std::string answer;
    };
    const Case cases[] = {
        {"RRID", "@RRID", UnitAnswer()},
        {"@RRID", "@RRID", UnitAnswer()},
        {"  RRKS  ", "@RRKS", "@RAKS Elchem"},
        {"   ", nullptr, {}},
    };
    for (const Case& c : cases) {
        const int rows = Log().ItemCount();
        SendTyped(c.typed);
        EXPECT_EQ(page->focusWidget(), Edit());
        if (c.sent == nullptr) {
            EXPECT_EQ(Log().ItemCount(), rows) << c.typed.toStdString();
            EXPECT_EQ(Edit()->text(), c.typed);
            continue;
        }
        ASSERT_EQ(Log().ItemCount(), rows + 1) << c.typed.toStdString();
        EXPECT_EQ(Row(rows), std::make_pair(std::string(c.sent), c.answer));
        EXPECT_TRUE(Edit()->text().isEmpty());
    }
    // The newest row is in view.
    EXPECT_EQ(Log().verticalScrollBar()->value(), Log().verticalScrollBar()->maximum());
    // With "@" and the line end, the longest command fills the sensor's 256-byte line.
    Type(QString(300, 'R'));
    EXPECT_EQ(Edit()->text().size(), 253);
}

TEST_F(TerminalDialogTest, EachChannelReachesItsOwnSensor) {
    const char* types[] = {"Elchem", "Oksik", "Semi", "TcatPWR"};
    auto* channel = page->ControlAs<QComboBox>(kChannel);
    for (int index : {2, 0, 3, 1}) {
        channel->setCurrentIndex(index);
        EXPECT_EQ(page->focusWidget(), Edit());
        SendTyped("RRKS");
        EXPECT_EQ(Row(Log().ItemCount() - 1).second, std::string("@RAKS ") + types[index]);
    }
    // A channel without a sensor cannot be chosen: nothing is logged.
    const int rows = Log().ItemCount();
    channel->setCurrentIndex(6);
    SendTyped("RRKS");
    EXPECT_EQ(Log().ItemCount(), rows);
    EXPECT_EQ(engine.LinkStateNow(), LinkError);
}

TEST_F(TerminalDialogTest, AnswersThatDoNotComeOrDoNotFitAreLoggedSafely) {
    struct Case {
        std::string answer;  // empty: the sensor stays silent
        std::string shown;
    };
    const Case cases[] = {
        {"", ""},
        {"@RADS " + std::string(400, '7'), ""},
    };
    for (const Case& c : cases) {
        sim.Override("@RRDS", c.answer);
        SendTyped("RRDS");
        const auto [sent, answer] = Row(Log().ItemCount() - 1);
        EXPECT_EQ(sent, "@RRDS");
        EXPECT_EQ(answer, c.shown) << c.answer.size();
        sim.Override({});
        SendTyped("RRID");  // the link serves the next command
        EXPECT_EQ(Row(Log().ItemCount() - 1).second, UnitAnswer());
    }
}

TEST_F(TerminalDialogTest, ArrowsWalkTheHistoryOneStepPerPress) {
    Type("RRKS");
    Key(Qt::Key_Down);  // nothing to recall: the field keeps its text
    Key(Qt::Key_Up);
    EXPECT_EQ(Edit()->text(), "RRKS");
    SendTyped("@RRID");
    SendTyped("RRKS");
    struct Step {
        Qt::Key key;
        bool autoRepeat;
        QString shown;
    };
    const Step steps[] = {
        {Qt::Key_Up, false, "RRKS"},   {Qt::Key_Up, true, "RRKS"},    // held: one step only
        {Qt::Key_Up, false, "RRID"},   {Qt::Key_Up, false, "RRID"},   // the oldest
        {Qt::Key_Down, false, "RRKS"}, {Qt::Key_Down, true, "RRKS"},  // held: one step only
        {Qt::Key_Down, false, ""},     {Qt::Key_Down, false, ""},
        {Qt::Key_Up, false, "RRKS"},   {Qt::Key_Up, false, "RRID"},
    };
    for (const Step& s : steps) {
        Key(s.key, s.autoRepeat);
        EXPECT_EQ(Edit()->text(), s.shown) << s.key << " " << s.autoRepeat;
    }
    // The recalled command goes out again and becomes the most recent.
    Enter();
    EXPECT_EQ(Row(Log().ItemCount() - 1).first, "@RRID");
    Key(Qt::Key_Up);
    EXPECT_EQ(Edit()->text(), "RRID");
    // Showing the page again starts from the most recent command.
    Key(Qt::Key_Up);
    page->setEnabled(false);
    page->setEnabled(true);
    Key(Qt::Key_Up);
    EXPECT_EQ(Edit()->text(), "RRID");
    Key(Qt::Key_Up);
    EXPECT_EQ(Edit()->text(), "RRKS");
}

TEST_F(TerminalDialogTest, ACommandRunningOrRefusedKeepsTheNextInTheField) {
    ModbusTiming slower = SimInstrument::ShortTiming();
    slower.readPauseMs = 100;
    engine.Channel().SetTiming(slower);
    Type("RRID");
    QTest::keyClick(Edit(), Qt::Key_Return);
    ASSERT_NE(engine.engineState, EngineState::Idle);
    EXPECT_FALSE(page->Control(kSend)->isEnabled());
    EXPECT_FALSE(page->Control(kClear)->isEnabled());
    EXPECT_TRUE(page->Control(kChannel)->isEnabled());
    Type("RRKS");
    Enter();
    EXPECT_EQ(Edit()->text(), "RRKS");
    ASSERT_EQ(Log().ItemCount(), 1);
    EXPECT_EQ(Row(0).first, "@RRID");

    engine.linkType = LinkType::None;  // no connection: the engine refuses
    Enter();
    EXPECT_EQ(Edit()->text(), "RRKS");
    EXPECT_EQ(Log().ItemCount(), 1);
    Key(Qt::Key_Up);
    EXPECT_EQ(Edit()->text(), "RRID");  // the refused command is not in the history
}

TEST_F(TerminalDialogTest, SavedLogHasTheHeaderAndOneLinePerExchange) {
    SendTyped("RRID");
    sim.Override("@RRIS");
    SendTyped("RRIS");
    const std::string saved = Save();
    EXPECT_EQ(prompts.files.back().defaultName, "tlog.csv");
    EXPECT_EQ(saved,
              "\xEF\xBB\xBF"
              "Отправлено;Принято\r\n"
              "@RRID;" +
                  UnitAnswer() +
                  "\r\n"
                  "@RRIS;\r\n");
    EXPECT_TRUE(prompts.messages.empty());

    Save("missing/tlog.csv");
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0].caption, "Ошибка!");
    EXPECT_EQ(prompts.messages[0].text, "Сохранение файла не удалось.\n" +
                                            dir.filePath("missing/tlog.csv").toStdString() + "\n" +
                                            std::strerror(ENOENT));
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Error);
    EXPECT_FALSE(std::filesystem::exists(dir.filePath("missing").toStdString()));
}

// A read-only file is replaced only when the person agrees to the question that names it; it
// keeps its permissions.
TEST_F(TerminalDialogTest, ReadOnlyFileIsReplacedOnlyWhenAgreed) {
    SendTyped("RRID");
    const std::filesystem::path path = dir.filePath("tlog.csv").toStdString();
    std::ofstream(path) << "kept";
    std::filesystem::permissions(path, std::filesystem::perms(0444));
    const struct {
        int answer;
        bool replaced;
    } cases[] = {{IDNO, false}, {IDYES, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        prompts.messages.clear();
        prompts.messageAnswers.push_back(c.answer);
        const std::string saved = Save("tlog.csv");
        ASSERT_EQ(prompts.messages.size(), 1U);
        EXPECT_EQ(prompts.messages[0].text,
                  "Файл только для чтения. Заменить его?\n" + path.string());
        EXPECT_EQ(prompts.messages[0].buttons, PromptButtons::YesNo);
        EXPECT_EQ(saved.starts_with("\xEF\xBB\xBF"), c.replaced) << saved;
    }
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0444));
}

TEST_F(TerminalDialogTest, ClearedLogIsEmptyAndSavesNothing) {
    SendTyped("RRID");
    SendTyped("RRKS");
    page->ControlAs<QAbstractButton>(kClear)->click();
    EXPECT_EQ(page->focusWidget(), Edit());
    QCoreApplication::processEvents();  // the clearing's notification
    EXPECT_EQ(Log().ItemCount(), 0);
    SensorTerminalLog log;
    engine.CopyTerminalLog(log);
    EXPECT_TRUE(log.empty());
    page->ControlAs<QAbstractButton>(kSave)->click();
    EXPECT_TRUE(prompts.files.empty());
    EXPECT_TRUE(prompts.messages.empty());
    SendTyped("RRID");  // a new log starts at row 0
    ASSERT_EQ(Log().ItemCount(), 1);
    EXPECT_EQ(Row(0).first, "@RRID");
}

// The code goes to the sensor, which takes the write; wherever the exchange is shown or
// saved, the code is masked.
TEST_F(TerminalDialogTest, AccessCodesAreMaskedInTheLogTheFileAndTheTrace) {
    const std::string trace = dir.filePath("log.txt").toStdString();
    ASSERT_TRUE(engine.Channel().OpenTrace(trace));
    SendTyped(QString::fromStdString(std::string("@WCAV ") + kTestCalibrationCode + ",1"));
    engine.Channel().CloseTrace();
    EXPECT_EQ(Row(0), std::make_pair(std::string("@WCAV ********,1"), std::string("@RAAV 1")));
    const std::string saved = Save();
    const std::string traced = FileText(trace);
    EXPECT_NE(saved.find("@WCAV ********,1;@RAAV 1"), std::string::npos) << saved;
    EXPECT_NE(traced.find("@WCAV ********,1"), std::string::npos) << traced;
    for (const std::string& shown : {saved, traced, Row(0).first}) {
        EXPECT_EQ(shown.find(kTestCalibrationCode), std::string::npos) << shown;
    }
}

// A pasted line break would hand its second line to the sensor as a command of its own; a
// line counts its bytes as sent, two for a Cyrillic letter. Neither goes out.
TEST_F(TerminalDialogTest, LinesTheSensorCannotTakeAreRefusedWithAMessage) {
    const QString pasted =
        QString::fromStdString(std::string("RRID\r\n@WCAV ") + kTestCalibrationCode + ",1");
    const QString fits = QString(126, QChar(0x0416)) + "R";  // 253 bytes after the "@"
    struct Case {
        QString typed;
        const char* message;  // nullptr: sent
    };
    const Case cases[] = {
        {pasted, "Команда не отправлена: в ней перевод строки или другой управляющий символ."},
        {QString("RR\tID"),
         "Команда не отправлена: в ней перевод строки или другой управляющий символ."},
        {QString(127, QChar(0x0416)),
         "Команда не отправлена: длиннее 253 байт (буква кириллицы занимает 2 байта)."},
        {fits, nullptr},
    };
    const std::string trace = dir.filePath("log.txt").toStdString();
    for (const Case& c : cases) {
        ASSERT_TRUE(engine.Channel().OpenTrace(trace));
        QGuiApplication::clipboard()->setText(c.typed);
        Edit()->clear();
        Edit()->paste();
        ASSERT_EQ(Edit()->text(), c.typed);
        const size_t messages = prompts.messages.size();
        Enter();
        engine.Channel().CloseTrace();
        if (c.message == nullptr) {
            EXPECT_EQ(Row(Log().ItemCount() - 1).first, "@" + c.typed.toStdString());
            EXPECT_EQ(prompts.messages.size(), messages);
            continue;
        }
        EXPECT_EQ(Log().ItemCount(), 0);
        EXPECT_EQ(FileText(trace), "");
        EXPECT_EQ(Edit()->text(), c.typed);  // kept for another try
        ASSERT_EQ(prompts.messages.size(), messages + 1);
        EXPECT_EQ(prompts.messages.back().text, c.message);
        EXPECT_EQ(prompts.messages.back().caption, "Ошибка!");
    }
}

// The serial layout's third tab, as the engineer meets it: the focus in the command field,
// Enter sends, and the log outlives leaving the tab.
TEST_F(TerminalDialogTest, TheSerialLayoutsTerminalTab) {
    page.reset();
    SettingsScope scope;
    scope.settings.linkType = LinkType::Serial;
    scope.settings.comPort = engine.comPort;
    scope.settings.baudRate = engine.baudRate;
    PageSet pages;
    TerminalDialog* shown = nullptr;
    pages.Set(PageKind::Terminal, [&](QWidget* parent) -> std::unique_ptr<TabPage> {
        auto made = std::make_unique<TerminalDialog>(parent, engine);
        shown = made.get();
        return made;
    });
    window =
        std::make_unique<CTarvikMcSetupDlg>(scope.settings, engine, pages, MainWindowDialogs{});
    window->Create();
    window->SelectTab(2);
    ASSERT_NE(shown, nullptr);
    auto* edit = shown->ControlAs<QLineEdit>(kCommand);
    EXPECT_EQ(window->focusWidget(), edit);
    QTest::keyClicks(edit, "RRKS");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return shown->Log().ItemCount() == 1 && engine.engineState == EngineState::Idle; }));
    EXPECT_EQ(shown->Log().ItemText(0, kReceived), "@RAKS Elchem");

    // Leaving the tab asks the instrument for its sensor list again.
    const std::string trace = dir.filePath("log.txt").toStdString();
    ASSERT_TRUE(engine.Channel().OpenTrace(trace));
    window->SelectTab(0);
    engine.Channel().CloseTrace();
    EXPECT_FALSE(shown->IsActive());
    EXPECT_NE(FileText(trace).find("@MRDF"), std::string::npos) << FileText(trace);
    window->SelectTab(2);
    EXPECT_EQ(shown->Log().ItemCount(), 1);
    EXPECT_EQ(window->focusWidget(), edit);
    window->OnCommand(IDCANCEL);
}

}  // namespace
