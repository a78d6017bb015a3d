// The heater pages of the heated sensors' tab hosts and the heater log's graph, against the
// simulated instrument over a pseudo-terminal.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

#include "pages/sensor_settings/heater_log_panel.h"
#include "pages/sensor_settings/intlog_graph_frame.h"
#include "pages/sensor_settings/settings_panels.h"
#include "pages/sensor_settings/settings_select.h"
#include "platform/grid_list_ctrl.h"
#include "platform/tab_control.h"
#include "resources/dialogs/settings_panels_layout.h"
#include "tests/pages/panel_fixture.h"
#include "text/number_text.h"

namespace {

using namespace settings_panels_dialog;

enum Channel { kSemiChannel, kPowerChannel };

// The grid's columns: the record's number, then its three values.
constexpr int kNumber = 1;
constexpr int kFirstValue = 2;

class HeaterLogTest : public testing::Test {
protected:
    HeaterLogTest() : sim({"Semi", "TcatPWR"}) {}
    ~HeaterLogTest() override {
        delete graph.data();
        panel.reset();
    }

    // The sensor's settings read as the calibration page reads them, then its tab host made
    // and shown with the heater page's tab chosen.
    void Open(Channel channel) {
        channel_ = channel;
        ASSERT_TRUE(engine().ReadSensorSettings(channel));
        ASSERT_TRUE(ProcessEventsUntil([&] { return engine().engineState == EngineState::Idle; }));
        const auto kind =
            channel == kSemiChannel ? SettingsPanelKind::Semi : SettingsPanelKind::TCatpwr;
        panel = MakeSettingsPanel(kind, nullptr, engine(), settings, page.handle);
        panel->show();
        panel->setEnabled(true);
        dynamic_cast<IntdlgSelect&>(*panel).Tabs().SetCurrentIndex(1);
    }

    Engine& engine() { return sim.engine; }
    IntdlgLog& Heater() {
        return dynamic_cast<IntdlgLog&>(dynamic_cast<IntdlgSelect&>(*panel).Page(1));
    }
    QComboBox& List(int id) { return *Heater().ControlAs<QComboBox>(id); }
    GridListCtrl& Log() { return Heater().LogList(); }
    std::string Stored(std::string_view mnemonic) {
        return sim.sim.bank.Value(channel_ + 1, mnemonic);
    }

    // Presses a button and waits for its request to end and the button to come back.
    void Press(int button) {
        Heater().ControlAs<QAbstractButton>(button)->click();
        ASSERT_NE(engine().engineState, EngineState::Idle) << button;
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return engine().engineState == EngineState::Idle &&
                   Heater().Control(button)->isEnabled();
        }));
    }

    // A new logging run of the sensor, read into the list.
    void RecordLog() {
        Press(channel_ == kSemiChannel ? kSemiLogStart : kPowerLogStart);
        Press(kLogRead);
        ASSERT_GT(Log().ItemCount(), 1);
    }

    // The engine's log replaced by records of one value each, as a new run would leave it.
    void SetLog(std::initializer_list<const char*> texts) {
        auto engineData = engine().Data();
        engineData->intlog.clear();
        for (const char* text : texts) {
            SensorIntlogRecord record;
            record.texts[0] = text;
            record.values[0] = ParseFloatText(text);
            engineData->intlog.push_back(record);
        }
    }

    IntlogGraphFrame& OpenGraph() {
        OpenIntlogGraph(graph, engine(), QPoint(10, 10));
        return *graph;
    }

    SettingsScope scope;
    Settings& settings = scope.settings;
    SimulatedEngine sim;
    PostedMessages page;
    std::unique_ptr<DialogWindow> panel;
    QPointer<IntlogGraphFrame> graph;
    Channel channel_ = kSemiChannel;
};

TEST_F(HeaterLogTest, ShowingThePageTellsTheCalibrationPage) {
    Open(kSemiChannel);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !page.received.empty(); }));
    EXPECT_EQ(page.received.front(), (PostedMessages::Message{MSG_HEATER_LOG_SHOWN, 0, 0}));
    Heater().ControlAs<QAbstractButton>(kLogGraph)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return page.received.size() == 2; }));
    EXPECT_EQ(page.received.back(), (PostedMessages::Message{MSG_HEATER_LOG_GRAPH, 0, 0}));
}

// The button names the heater's state and turns it the other way.
TEST_F(HeaterLogTest, HeaterButtonShowsTheStateAndSwitchesIt) {
    for (const Channel channel : {kSemiChannel, kPowerChannel}) {
        SCOPED_TRACE(channel);
        Open(channel);
        ASSERT_EQ(Stored("WH"), "2");
        EXPECT_EQ(Heater().ControlText(kHeaterSwitch), "Нагрев включен");
        Press(kHeaterSwitch);
        EXPECT_EQ(Stored("WH"), "0");
        EXPECT_EQ(Heater().ControlText(kHeaterSwitch), "Нагрев выключен");
        Press(kHeaterSwitch);
        EXPECT_EQ(Stored("WH"), "2");
        EXPECT_EQ(Heater().ControlText(kHeaterSwitch), "Нагрев включен");
    }
}

TEST_F(HeaterLogTest, PidCoefficientsAreWrittenAndReadBack) {
    Open(kPowerChannel);
    EXPECT_EQ(Heater().ControlText(kPidEdits[1]), "200");
    // A decimal comma goes out as a point, within its field of the line.
    Heater().SetControlText(kPidEdits[0], " 0,5 ");
    Press(kPidWrite);
    EXPECT_EQ(Stored("PI"), "0.5,200,0");
    Heater().SetControlText(kPidValues[0], {});
    Press(kPidRead);
    EXPECT_EQ(Heater().ControlText(kPidValues[0]), "0.5");
    // An empty coefficient sends nothing.
    Heater().SetControlText(kPidEdits[2], " ");
    Heater().ControlAs<QAbstractButton>(kPidWrite)->click();
    EXPECT_EQ(engine().engineState, EngineState::Idle);
}

// The lists send the sensor's codes and show what it holds: the powered-heater sensor has no
// code 1, and the period is sent less one millisecond.
TEST_F(HeaterLogTest, LogParametersAreSentAsCodesAndShownBack) {
    struct Case {
        Channel channel;
        std::array<int, 3> entries;
        int periodEntry;
        std::string stored;
        std::array<QString, 3> items;
        std::array<QString, 3> titles;
    };
    const Case cases[] = {
        {kSemiChannel, {0, 4, 0}, 2, "0,4,0,4", {"нет", "ШИМ", "нет"}, {"ШИМ", "", ""}},
        {kPowerChannel,
         {1, 0, 5},
         0,
         "2,0,6,0",
         {"АЦП на ключе", "нет", "T нагревателя"},
         {"АЦП на ключе", "T нагревателя", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Open(c.channel);
        for (size_t k = 0; k < 3; ++k) {
            List(kLogParameterLists[k]).setCurrentIndex(c.entries[k]);
        }
        List(kLogPeriodList).setCurrentIndex(c.periodEntry);
        Press(kLogParametersWrite);
        EXPECT_EQ(Stored("LP"), c.stored);
        for (const int id : {kLogParameterLists[0], kLogParameterLists[1], kLogParameterLists[2],
                             kLogPeriodList}) {
            List(id).setCurrentIndex(-1);
        }
        Press(kLogParametersRead);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(List(kLogParameterLists[k]).currentText(), c.items[k]);
            EXPECT_EQ(Log().ColumnTitle(kFirstValue + static_cast<int>(k)), c.titles[k]);
        }
        EXPECT_EQ(List(kLogPeriodList).currentIndex(), c.periodEntry);
    }
}

TEST_F(HeaterLogTest, AStoredPeriodCodeSelectsItsPeriod) {
    Open(kSemiChannel);
    EXPECT_EQ(List(kLogPeriodList).count(), 7);
    EXPECT_EQ(List(kLogPeriodList).itemText(2), "5 мс");
    struct Case {
        const char* stored;
        int entry;
    };
    // The first period not below the code's; none for a code beyond the list.
    for (const Case c : {Case{"4,5,6,4", 2}, {"4,5,6,9", 3}, {"4,5,6,7", 3}, {"4,5,6,200", -1}}) {
        SCOPED_TRACE(c.stored);
        {
            auto engineData = engine().Data();
            std::string fields = c.stored;
            for (auto& text : engineData->sensorData.LP.texts) {
                const size_t comma = fields.find(',');
                text = fields.substr(0, comma);
                fields.erase(0, comma == std::string::npos ? fields.size() : comma + 1);
            }
        }
        Heater().OnMessage(MSG_SENSOR_DATA, 0, 0);
        EXPECT_EQ(List(kLogPeriodList).currentIndex(), c.entry);
    }
}

// A run read into the list: numbered rows of the logged values; the graph draws each logged
// quantity it knows, a period apart.
TEST_F(HeaterLogTest, ARecordedLogFillsTheListAndTheGraph) {
    Open(kSemiChannel);
    List(kLogParameterLists[0]).setCurrentIndex(0);
    List(kLogParameterLists[1]).setCurrentIndex(4);
    List(kLogParameterLists[2]).setCurrentIndex(0);
    List(kLogPeriodList).setCurrentIndex(2);
    Press(kLogParametersWrite);
    RecordLog();
    const int rows = Log().ItemCount();
    EXPECT_EQ(Heater().ControlText(kLogCount), QString::number(rows));
    EXPECT_EQ(Log().ItemText(rows - 1, kNumber), QString::number(rows));
    EXPECT_FALSE(Log().ItemText(0, kFirstValue).isEmpty());
    EXPECT_TRUE(Log().ItemText(0, kFirstValue + 1).isEmpty());
    const GraphWnd& drawn = OpenGraph().Graph();
    EXPECT_EQ(drawn.series, (GraphWnd::Selectors{9, -1, -1, -1}));
    EXPECT_EQ(drawn.timeStep, 5);
    EXPECT_EQ(drawn.points.size(), static_cast<size_t>(rows));
    EXPECT_EQ(graph->windowTitle(), "График лога измерений");
    EXPECT_EQ(graph->size(), QSize(600, 400));
    EXPECT_EQ(graph->minimumSize(), QSize(400, 300));
}

TEST_F(HeaterLogTest, AGraphNeedsTwoRecords) {
    Open(kPowerChannel);  // logs "ШИМ", "R нагревателя", "T нагревателя"
    SetLog({"1.5"});
    IntlogGraphFrame& frame = OpenGraph();
    EXPECT_EQ(frame.Graph().series, (GraphWnd::Selectors{-1, -1, -1, -1}));
    EXPECT_TRUE(frame.Graph().points.empty());
    SetLog({"1.5", "2.5"});
    frame.OnMessage(MSG_INTLOG, 2, 0);
    EXPECT_EQ(frame.Graph().series, (GraphWnd::Selectors{9, 8, 3, -1}));
    ASSERT_EQ(frame.Graph().points.size(), 2U);
    EXPECT_EQ(frame.Graph().points[1].values[9], 2.5F);
    EXPECT_EQ(frame.Graph().points[1].valid[8], 0);  // no text: no value
}

// The powered-heater sensor starts a run at the chosen condition on the chosen channel; a
// new run empties the list until it is read.
TEST_F(HeaterLogTest, PoweredHeaterRunStartsWithConditionAndChannel) {
    Open(kPowerChannel);
    ASSERT_EQ(Stored("LS"), "0,1");
    RecordLog();
    EXPECT_EQ(Stored("LS"), "0,0");  // the first entries
    List(kLogStartCondition).setCurrentIndex(1);
    List(kLogChannel).setCurrentIndex(1);
    Press(kPowerLogStart);
    EXPECT_EQ(Stored("LS"), "1,1");
    EXPECT_EQ(Log().ItemCount(), 0);
    EXPECT_TRUE(Heater().ControlText(kLogCount).isEmpty());
    SensorIntlog log;
    EXPECT_EQ(engine().CopyIntlog(0, log), 0U);  // the engine's log went with the list
    EXPECT_TRUE(sim.prompts.messages.empty());
}

// Only what the sensor took starts a new log: a refused start or set point keeps the list
// and the engine's log, and a refused start is told.
TEST_F(HeaterLogTest, ARefusedStartOrSetPointKeepsTheLog) {
    const struct {
        Channel channel;
        int button;
        const char* command;
        bool told;
    } cases[] = {
        {kSemiChannel, kHeaterTemperature.write, "@WCTG", false},
        {kSemiChannel, kSemiLogStart, "@WCTG", true},
        {kPowerChannel, kPowerLogStart, "@WCLS", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        sim.sim.Override({});
        Open(c.channel);
        RecordLog();
        const int rows = Log().ItemCount();
        sim.prompts.messages.clear();
        sim.sim.Override(c.command, std::string("@ER") + (c.command + 3) + " 1,");
        // A refused set point leaves none to start a run with: the button stays off.
        Heater().ControlAs<QAbstractButton>(c.button)->click();
        ASSERT_NE(engine().engineState, EngineState::Idle);
        ASSERT_TRUE(ProcessEventsUntil([&] { return engine().engineState == EngineState::Idle; }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(Log().ItemCount(), rows);
        SensorIntlog log;
        EXPECT_EQ(engine().CopyIntlog(0, log), static_cast<size_t>(rows));
        ASSERT_EQ(sim.prompts.messages.size(), c.told ? 1U : 0U);
        if (c.told) {
            EXPECT_EQ(sim.prompts.messages[0].text, "Сенсор не принял запуск лога");
        }
    }
}

// The log belongs to the sensor that recorded it: another heated sensor's page starts
// without it, and has nothing of it to save.
TEST_F(HeaterLogTest, AnotherSensorsPageStartsWithoutThePreviousLog) {
    Open(kSemiChannel);
    RecordLog();
    Open(kPowerChannel);
    EXPECT_EQ(Log().ItemCount(), 0);
    SensorIntlog log;
    EXPECT_EQ(engine().CopyIntlog(0, log), 0U);
    Heater().ControlAs<QAbstractButton>(kLogSave)->click();
    EXPECT_TRUE(sim.prompts.files.empty());
}

// A run is started and read only when some quantity is logged; the semiconductor sensor's
// run also needs the set point it writes again.
TEST_F(HeaterLogTest, LogButtonsNeedALoggedQuantity) {
    struct Case {
        std::array<const char*, 3> codes;
        int setPointValid;
        bool enabled;
    };
    const Case cases[] = {
        {{"0", "0", "0"}, 1, false},
        {{"0", "0", "4"}, 1, true},
        {{"0", "7", "0"}, 1, false},
        {{"4", "0", "0"}, 0, false},
    };
    Open(kSemiChannel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes[0] + std::string(c.codes[1]) + c.codes[2]);
        {
            auto engineData = engine().Data();
            for (size_t k = 0; k < 3; ++k) {
                engineData->sensorData.LP.texts[k] = c.codes[k];
            }
            engineData->sensorData.TG.valid = c.setPointValid;
        }
        Heater().OnMessage(MSG_SENSOR_DATA, 0, 0);
        EXPECT_EQ(Heater().Control(kSemiLogStart)->isEnabled(), c.enabled);
        EXPECT_EQ(Heater().Control(kLogRead)->isEnabled(), c.enabled || c.setPointValid == 0);
    }
}

// A count below the list's rows means a new run: the list starts again from its records.
TEST_F(HeaterLogTest, ALowerCountReloadsTheList) {
    Open(kSemiChannel);
    RecordLog();
    SetLog({"7.5"});
    Heater().OnMessage(MSG_INTLOG, 1, 0);
    ASSERT_EQ(Log().ItemCount(), 1);
    EXPECT_EQ(Log().ItemText(0, kFirstValue), "7.5");
    EXPECT_EQ(Heater().ControlText(kLogCount), "1");
    SetLog({"7.5", "8.5", "9.5"});
    Heater().OnMessage(MSG_INTLOG, 3, 0);
    ASSERT_EQ(Log().ItemCount(), 3);
    EXPECT_EQ(Log().ItemText(2, kNumber), "3");
    EXPECT_EQ(Log().ItemText(2, kFirstValue), "9.5");
    // Shown again, the page lists the log the engine holds.
    panel->setEnabled(false);
    panel->setEnabled(true);
    EXPECT_EQ(Log().ItemCount(), 3);
    EXPECT_EQ(Heater().ControlText(kLogCount), "3");
}

// The file opens with the PID line and the names of the logged quantities; every value has
// a decimal comma.
TEST_F(HeaterLogTest, TheSavedLogStartsWithThePidAndTheHeader) {
    Open(kSemiChannel);
    Heater().ControlAs<QAbstractButton>(kLogSave)->click();
    EXPECT_TRUE(sim.prompts.files.empty());  // nothing read: nothing to save
    RecordLog();
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    sim.prompts.fileAnswers.push_back(path.toStdString());
    Heater().ControlAs<QAbstractButton>(kLogSave)->click();
    ASSERT_EQ(sim.prompts.files.size(), 1U);
    EXPECT_EQ(sim.prompts.files.back().defaultName, "intlog.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFPID"));
    const QStringList lines = QString::fromUtf8(bytes).split("\r\n");
    ASSERT_EQ(lines.size(), Log().ItemCount() + 3);  // and the empty rest after the last end
    EXPECT_EQ(lines[0], "PID P:2,0 I:0,5 D:0,1");
    EXPECT_EQ(lines[1], "R датчика;R нагревателя;ШИМ");
    EXPECT_EQ(lines[2].count(';'), 2);
    EXPECT_FALSE(lines[2].contains('.'));
    EXPECT_TRUE(lines[2].contains(','));
}

}  // namespace
