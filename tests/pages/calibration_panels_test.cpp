// The calibration panels against the simulated instrument over a pseudo-terminal.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <memory>

#include "pages/calibration_panels/calib_select_panel.h"
#include "pages/calibration_panels/calibration_panels.h"
#include "resources/dialogs/calibration_panels_layout.h"
#include "resources/string_table.h"
#include "tests/pages/panel_fixture.h"

namespace {

using namespace calibration_panels;

constexpr int kElchemChannel = 0;
constexpr int kSemiChannel = 1;

constexpr int kCvButtons[] = {kReadC1, kReadC2, kCalibrateC1, kCalibrateC2,
                              kReadV1, kReadV2, kWriteV1,     kWriteV2};

// The page's side of a calibration point: the points it lets go and the rows it gets back.
struct RecordingHooks : CalibrationPointHooks {
    bool BeforePoint(int32_t kind, const std::string& value) override {
        asked.push_back(kind);
        values.push_back(value);
        return send;
    }
    void AfterPoint(CalibrationRow row) override { rows.push_back(std::move(row)); }

    bool send = true;
    std::vector<int32_t> asked;
    std::vector<std::string> values;
    std::vector<CalibrationRow> rows;
};

class CalibrationPanelTest : public testing::Test, protected SimulatedEngine {
protected:
    CalibrationPanelTest() : SimulatedEngine({"Elchem", "Semi", "TcatPWR", "Oksik"}) {}

    // The sensor's settings read, then the panel of a kind made and shown as the page does.
    DialogWindow& Open(CalibrationPanelKind kind, int channel) {
        EXPECT_TRUE(engine.ReadSensorSettings(channel));
        WaitIdle();
        panel = MakeCalibrationPanel(kind, nullptr, engine, page.handle, hooks);
        panel->show();
        panel->setEnabled(true);
        return *panel;
    }

    CalibSelectPanel& Selector() { return dynamic_cast<CalibSelectPanel&>(*panel); }

    void WaitIdle() {
        ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
        // The panels take the notifications of the end.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Types into an edit, where given, and presses a button.
    static void Press(DialogWindow& on, int button, int edit = 0, const QString& text = {}) {
        if (edit != 0) {
            on.SetControlText(edit, text);
        }
        on.ControlAs<QAbstractButton>(button)->click();
    }

    void SwitchHeaterOff() {
        InternalWriteRequest off;
        off.kind = 18;  // the heater switch
        off.text1 = "0";
        ASSERT_TRUE(engine.WriteInternalSettings(off));
        WaitIdle();
    }

    std::string SimValue(int channel, std::string_view mnemonic) {
        return sim.bank.Value(channel + 1, mnemonic);
    }

    PostedMessages page;
    RecordingHooks hooks;
    std::unique_ptr<DialogWindow> panel;
};

// Blanks around a reference are dropped and a decimal comma goes out as a point; a reference
// of blanks only sends nothing, and one that is no number sends nothing and says why.
TEST_F(CalibrationPanelTest, CalibrationSendsTheTypedNumberAndNothingForBlanks) {
    DialogWindow& cv = Open(CalibrationPanelKind::Cv, kElchemChannel);
    struct Case {
        QString typed;
        const char* sent;     // nullptr: nothing
        const char* message;  // what a refusal says
    };
    const Case cases[] = {{"   ", nullptr, nullptr},
                          {"", nullptr, nullptr},
                          {" 12.5 ", "12.5", nullptr},
                          {"7,25", "7.25", nullptr},
                          {"abc", nullptr, "Введите число, например 12,5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const std::string before = SimValue(kElchemChannel, "C1");
        const size_t messages = prompts.messages.size();
        Press(cv, kCalibrateC1, kC1Edit, c.typed);
        if (c.sent == nullptr) {
            EXPECT_EQ(engine.engineState, EngineState::Idle);
            QCoreApplication::processEvents();
            EXPECT_EQ(SimValue(kElchemChannel, "C1"), before);
            ASSERT_EQ(prompts.messages.size(), messages + (c.message != nullptr ? 1 : 0));
            if (c.message != nullptr) {
                EXPECT_EQ(prompts.messages.back().text, c.message);
            }
            continue;
        }
        EXPECT_EQ(engine.engineState, EngineState::WriteInternalSettings);
        WaitIdle();
        EXPECT_EQ(SimValue(kElchemChannel, "C1"), c.sent);
        EXPECT_EQ(cv.ControlText(kC1Value).toStdString(), c.sent);
        // The page let the point go and got its row back, with the sensor's type.
        EXPECT_EQ(hooks.asked.back(), kFirstCalibrationPointKind);
        EXPECT_EQ(hooks.values.back(), c.sent);
        ASSERT_FALSE(hooks.rows.empty());
        EXPECT_EQ(hooks.rows.back().point, "C1");
        EXPECT_EQ(hooks.rows.back().value, c.sent);
        EXPECT_EQ(hooks.rows.back().result, "written");
        EXPECT_EQ(hooks.rows.back().sensorType, "Elchem");
    }
    EXPECT_EQ(hooks.rows.size(), 2U);
    EXPECT_TRUE(page.received.empty());
}

// A point the page holds back (no gas given, an unstable reading not confirmed) is not sent.
TEST_F(CalibrationPanelTest, APointThePageHoldsBackIsNotSent) {
    DialogWindow& cv = Open(CalibrationPanelKind::Cv, kElchemChannel);
    hooks.send = false;
    const std::string before = SimValue(kElchemChannel, "C2");
    Press(cv, kCalibrateC2, kC2Edit, "70");
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    QCoreApplication::processEvents();
    EXPECT_EQ(SimValue(kElchemChannel, "C2"), before);
    EXPECT_EQ(hooks.asked, std::vector<int32_t>{kSecondCalibrationPointKind});
    EXPECT_TRUE(hooks.rows.empty());
}

// A calibration at C1 and at C2 moves the sensor's V1 and V2 to its signal at those
// moments; the panel shows them once read again.
TEST_F(CalibrationPanelTest, TwoPointCalibrationChangesTheCoefficientsAsReadBack) {
    DialogWindow& cv = Open(CalibrationPanelKind::Cv, kElchemChannel);
    const QString v1Before = cv.ControlText(kV1Value);
    const QString v2Before = cv.ControlText(kV2Value);
    ASSERT_EQ(v1Before.toStdString(), SimValue(kElchemChannel, "V1"));
    ASSERT_FALSE(v2Before.isEmpty());

    sim.now = 0;
    Press(cv, kCalibrateC1, kC1Edit, "0");
    WaitIdle();
    sim.now = 30;  // the gas has risen by then
    Press(cv, kCalibrateC2, kC2Edit, "70");
    WaitIdle();
    EXPECT_EQ(cv.ControlText(kC1Value), "0");
    EXPECT_EQ(cv.ControlText(kC2Value), "70");
    EXPECT_EQ(cv.ControlText(kV1Value), v1Before);  // not read yet

    for (const int read : {kReadV1, kReadV2}) {
        Press(cv, read);
        WaitIdle();
    }
    const std::string v1 = SimValue(kElchemChannel, "V1");
    const std::string v2 = SimValue(kElchemChannel, "V2");
    EXPECT_EQ(cv.ControlText(kV1Value).toStdString(), v1);
    EXPECT_EQ(cv.ControlText(kV2Value).toStdString(), v2);
    EXPECT_NE(cv.ControlText(kV1Value), v1Before);
    EXPECT_NE(cv.ControlText(kV2Value), v2Before);
    EXPECT_NE(v1, v2);
    EXPECT_TRUE(page.received.empty());
}

// While a cyclic loop holds a calibration point for its next cycle, nothing else may go to
// the sensor: every button waits.
TEST_F(CalibrationPanelTest, PendingLoopPointDisablesEveryButton) {
    DialogWindow& cv = Open(CalibrationPanelKind::Cv, kElchemChannel);
    LoopSettings loop;
    loop.cyclicMode = 1;
    loop.cyclePeriod = 60000;
    loop.heatingTime = 60000;  // the point waits for the end of the heating
    loop.pollPeriod = 500;
    loop.pollConcentration = 1;
    ASSERT_TRUE(engine.SetCalibrationLoop(loop));
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return engine.engineState == EngineState::CalibrationLoop &&
               cv.Control(kCalibrateC1)->isEnabled();
    }));
    for (const int button : kCvButtons) {
        EXPECT_TRUE(cv.Control(button)->isEnabled()) << button;
    }

    Press(cv, kCalibrateC1, kC1Edit, "5");
    EXPECT_TRUE(engine.IsLoopPointPending());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !cv.Control(kCalibrateC1)->isEnabled(); }));
    for (const int button : kCvButtons) {
        EXPECT_FALSE(cv.Control(button)->isEnabled()) << button;
    }
    EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);  // the loop runs on
    EXPECT_TRUE(page.received.empty());
}

// What the sensor refuses leaves more than an emptied field: the panel says so.
TEST_F(CalibrationPanelTest, ARefusedCalibrationOrWriteIsTold) {
    DialogWindow& cv = Open(CalibrationPanelKind::Cv, kElchemChannel);
    const struct {
        int button;
        int edit;
        const char* command;
        const char* refusal;  // nullptr: the sensor takes it
    } cases[] = {
        {kCalibrateC1, kC1Edit, "@CSC1", nullptr},
        {kCalibrateC1, kC1Edit, "@CSC1", "Калибровка не выполнена: сенсор ее не принял"},
        {kCalibrateC2, kC2Edit, "@CSC2", "Калибровка не выполнена: сенсор ее не принял"},
        {kWriteV1, kV1Edit, "@WCV1", "Сенсор не принял значение"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        sim.Override(c.refusal != nullptr ? c.command : "",
                     std::string("@ER") + (c.command + 3) + " 1,");
        prompts.messages.clear();
        Press(cv, c.button, c.edit, "5");
        WaitIdle();
        if (c.refusal == nullptr) {
            EXPECT_TRUE(prompts.messages.empty());
            EXPECT_EQ(cv.ControlText(kC1Value), "5");
            continue;
        }
        ASSERT_EQ(prompts.messages.size(), 1U);
        EXPECT_EQ(prompts.messages[0].text, c.refusal);
        EXPECT_EQ(prompts.messages[0].caption, "Ошибка!");
    }
}

// The link is gone: neither a read nor a write starts, and the page is asked to restart
// its loop each time.
TEST_F(CalibrationPanelTest, RequestThatCannotStartAsksThePageToRestartTheLoop) {
    DialogWindow& cv = Open(CalibrationPanelKind::Cv, kElchemChannel);
    engine.linkType = LinkType::None;
    struct Case {
        int button;
        int edit;
        QString text;
    };
    const Case cases[] = {{kReadV1, 0, {}}, {kWriteV1, kV1Edit, "400"}, {kReadC2, 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        page.received.clear();
        Press(cv, c.button, c.edit, c.text);
        EXPECT_EQ(engine.engineState, EngineState::Idle);
        ASSERT_TRUE(ProcessEventsUntil([&] { return !page.received.empty(); }));
        EXPECT_EQ(page.received, std::vector<PostedMessages::Message>({{MSG_LOOP_RESTART, 0, 0}}));
        EXPECT_TRUE(cv.Control(c.button)->isEnabled());
    }
}

// Each selector starts with calibration by concentration and its first texts; the other
// choice shows the temperature panel with 23 degrees.
TEST_F(CalibrationPanelTest, SelectorSwitchesToTheTemperaturePanel) {
    struct Case {
        CalibrationPanelKind kind;
        int channel;
        const char* s1;
        const char* s2;
        int resistances;
    };
    const Case cases[] = {{CalibrationPanelKind::Semi, kSemiChannel, "1500000", "250000", 2},
                          {CalibrationPanelKind::TCatpwr, 2, "", "", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        Open(c.kind, c.channel);
        CalibValuePanel& points = Selector().ByConcentration();
        CalibValuePanel& temperature = Selector().ByTemperature();
        EXPECT_TRUE(points.isVisible() && points.isEnabled());
        EXPECT_FALSE(temperature.isVisible() || temperature.isEnabled());
        EXPECT_EQ(points.ControlText(kC1Edit), "0");
        EXPECT_EQ(points.ControlText(kC2Edit), "1");
        EXPECT_EQ(points.ControlText(kS1Edit).toStdString(), c.s1);
        EXPECT_EQ(points.ControlText(kS2Edit).toStdString(), c.s2);
        EXPECT_EQ(points.ControlText(kS1Value).toStdString(), SimValue(c.channel, "S1"));

        Selector().ControlAs<QAbstractButton>(kByTemperature)->click();
        EXPECT_FALSE(points.isVisible() || points.isEnabled());
        EXPECT_TRUE(temperature.isVisible() && temperature.isEnabled());
        EXPECT_EQ(temperature.ControlText(kTemperature), "23");
        EXPECT_EQ(temperature.Control(kResistance4) != nullptr, c.resistances == 4);

        panel->setEnabled(false);  // the page hides it
        EXPECT_FALSE(points.isEnabled() || temperature.isEnabled());
        EXPECT_FALSE(temperature.isVisible());
    }
}

// The resistance of a heater that is on says nothing about the temperature typed in: the
// calibration is refused with a warning while the sensor reports its heater on.
TEST_F(CalibrationPanelTest, TemperatureCalibrationWaitsForTheHeaterToBeOff) {
    Open(CalibrationPanelKind::Semi, kSemiChannel);
    ASSERT_EQ(SimValue(kSemiChannel, "WH"), "2");
    Selector().ControlAs<QAbstractButton>(kByTemperature)->click();
    CalibValuePanel& temperature = Selector().ByTemperature();
    const std::string r0 = SimValue(kSemiChannel, "R0");

    Press(temperature, kCalibrateTemperature);
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0].text, "Выключите нагреватель!");
    EXPECT_EQ(prompts.messages[0].caption, StringText(StringId::kCaptionWarning));
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Warning);
    QCoreApplication::processEvents();
    EXPECT_EQ(SimValue(kSemiChannel, "R0"), r0);

    // The heater switched off, or the switch not answered: the calibration goes out.
    const std::function<void()> heaterStates[] = {
        [&] {
            SwitchHeaterOff();
            ASSERT_EQ(SimValue(kSemiChannel, "WH"), "0");
        },
        [&] {
            auto engineData = engine.Data();
            engineData->sensorData.WH = {{"2"}, 0};
        },
    };
    const char* temperatures[] = {"23", " 120 "};
    for (size_t k = 0; k < std::size(heaterStates); ++k) {
        SCOPED_TRACE(k);
        heaterStates[k]();
        Press(temperature, kCalibrateTemperature, kTemperature, temperatures[k]);
        EXPECT_EQ(engine.engineState, EngineState::WriteInternalSettings);
        WaitIdle();
        EXPECT_EQ(prompts.messages.size(), 1U);
        const std::string stored = SimValue(kSemiChannel, "R0");
        EXPECT_NE(stored, r0);
        EXPECT_EQ(temperature.ControlText(kResistance1).toStdString(), stored);
        EXPECT_FALSE(temperature.ControlText(kResistance2).isEmpty());
    }
}

// Both heaters of a catalytic sensor: the calibration shows the normal and the measured
// resistance of each, a read shows the two normal ones the sensor keeps.
TEST_F(CalibrationPanelTest, CatalyticTemperatureCalibrationCoversBothHeaters) {
    constexpr int kTCatpwrChannel = 2;
    Open(CalibrationPanelKind::TCatpwr, kTCatpwrChannel);
    SwitchHeaterOff();
    Selector().ControlAs<QAbstractButton>(kByTemperature)->click();
    CalibValuePanel& temperature = Selector().ByTemperature();
    const int resistances[] = {kResistance1, kResistance2, kResistance3, kResistance4};

    Press(temperature, kCalibrateTemperature);
    WaitIdle();
    for (const int shown : resistances) {
        EXPECT_FALSE(temperature.ControlText(shown).isEmpty()) << shown;
    }
    const QString kept =
        temperature.ControlText(kResistance1) + "," + temperature.ControlText(kResistance3);
    EXPECT_EQ(kept.toStdString(), SimValue(kTCatpwrChannel, "R0"));

    Press(temperature, kReadResistance);
    WaitIdle();
    EXPECT_EQ(temperature.ControlText(kResistance1) + "," + temperature.ControlText(kResistance3),
              kept);
    EXPECT_TRUE(temperature.ControlText(kResistance2).isEmpty());
    EXPECT_TRUE(temperature.ControlText(kResistance4).isEmpty());
    EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
