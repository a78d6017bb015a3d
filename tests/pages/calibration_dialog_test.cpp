// The calibration page against the simulated instrument over a pseudo-terminal.
#include "pages/calibration/calibration_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/service_history.h"
#include "device/engine_requests.h"
#include "history/history_store.h"
#include "pages/calibration_panels/calib_select_panel.h"
#include "platform/hot_key_filter.h"
#include "resources/dialogs/calibration_layout.h"
#include "resources/dialogs/calibration_panels_layout.h"
#include "resources/dialogs/moreloop_layouts.h"
#include "resources/dialogs/reference_gas_layout.h"
#include "tests/pages/panel_fixture.h"
#include "tests/temp_dir.h"
#include "text/number_text.h"

namespace {

using namespace calibration_dialog;

enum Channel { kSemi, kElchem, kSemiCycl, kTcatBrdg };

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

size_t LineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

class CalibrationDialogTest : public testing::Test, protected SimulatedEngine {
protected:
    // The reference gas is entered whenever it is asked for, its analyte left to the channel.
    CalibrationDialogTest() : SimulatedEngine({"Semi", "Elchem", "SemiCycl", "TcatBrdg"}) {
        EnterCylinder("31.12.2099");
    }

    void EnterCylinder(const char* expires) {
        namespace gas = reference_gas_dialog;
        prompts.dialogScripts[IDD_REFERENCE_GAS] = [expires](DialogWindow& dialog) {
            dialog.SetControlText(gas::kAnalyte, QString());
            dialog.SetControlText(gas::kConcentration, QStringLiteral("70,0"));
            dialog.SetControlText(gas::kUnits, QStringLiteral("мг/м3"));
            dialog.SetControlText(gas::kCylinder, QStringLiteral("Б-77031"));
            dialog.SetControlText(gas::kCertificate, QStringLiteral("П-5"));
            dialog.SetControlText(gas::kExpires, QString::fromUtf8(expires));
            dialog.SetControlText(gas::kTechnician, QStringLiteral("Петров"));
            dialog.OnCommand(IDOK);
        };
    }

    // The page shown on a channel, its settings read and its loop started.
    void Open(int channel = kSemi) {
        page = std::make_unique<CalibrationDialog>(nullptr, scope.settings, engine);
        page->Create();
        page->show();
        if (channel != kSemi) {
            const QSignalBlocker quiet(Combo(kChannel));
            Combo(kChannel)->setCurrentIndex(channel);
        }
        page->setEnabled(true);
        WaitLoop();
    }

    // The settings read has ended and the loop runs with what the page asks.
    void WaitLoop() {
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return engine.engineState == EngineState::CalibrationLoop && page->ShownSettingsPanel();
        }));
        QCoreApplication::processEvents();  // what the extras dialog tells the page
    }

    void SelectChannel(int channel) {
        Combo(kChannel)->setCurrentIndex(channel);
        WaitLoop();
    }

    QComboBox* Combo(int id) { return page->ControlAs<QComboBox>(id); }

    // The electrochemical channel's page on the fastest loop, its reading settled over a short
    // window, with the instrument identified for the history.
    void OpenSettled(ServiceHistory& history) {
        scope.store.WriteInt("Calibration", "StabilityWindowMs", 1000);
        Identify(history);
        Open(kElchem);
        Combo(kPollPeriod)->setCurrentIndex(0);
        WaitLoop();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return page->ReadingStability().verdict == StabilityVerdict::Stable; }));
    }
    QAbstractButton* Button(int id) { return page->ControlAs<QAbstractButton>(id); }
    bool Enabled(int id) { return page->Control(id)->isEnabled(); }

    void Click(int id) {
        ASSERT_TRUE(Enabled(id)) << id;
        Button(id)->click();
        QCoreApplication::processEvents();
    }

    LoopSettings Loop() {
        auto engineData = engine.Data();
        return engineData->loopSettings;
    }

    size_t EnginePoints() {
        std::vector<SensorCalibrationLoopMeasurementsPoint> points;
        return engine.CopyLoopMeasurements(64, points);
    }

    // A box of the open additional-parameters dialog of a kind.
    void ClickExtra(MoreloopKind kind, int id) {
        DialogWindow* dialog = page->Extras().OpenDialog(kind);
        ASSERT_NE(dialog, nullptr);
        dialog->ControlAs<QAbstractButton>(id)->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The instrument the history's records belong to, as the main window identifies it, and
    // its blocks as the measurement page's poll leaves them.
    void Identify(ServiceHistory& history) {
        ASSERT_TRUE(engine.ReadDevice());
        ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
        ASSERT_TRUE(history.Instrument(engine).has_value());
        ASSERT_TRUE(engine.StartMeasurements());
        ASSERT_TRUE(ProcessEventsUntil([&] {
            auto engineData = engine.Data();
            return engineData->deviceData.deviceBlockValid &&
                   engineData->deviceData.channelValid[kElchem];
        }));
        engine.StopCurrent();
    }

    bool Visible(DialogWindow* panel) { return panel->isVisible() && panel->isEnabled(); }

    std::string PathOf(const char* name) { return scope.dir.filePath(name).toStdString(); }

    SettingsScope scope;
    std::unique_ptr<CalibrationDialog> page;
};

TEST_F(CalibrationDialogTest, PanelsFollowTheSensorType) {
    using S = SettingsPanelKind;
    using C = CalibrationPanelKind;
    Open(kSemi);
    EXPECT_TRUE(page->HeaderShown().startsWith("Semi")) << page->HeaderShown().toStdString();
    EXPECT_EQ(page->ShownSettingsPanel(), S::Semi);
    EXPECT_EQ(page->ShownCalibrationPanel(), C::Semi);
    EXPECT_TRUE(Visible(page->SettingsPanel(S::Semi)));
    EXPECT_TRUE(Visible(page->CalibrationPanel(C::Semi)));
    EXPECT_TRUE(page->Extras().IsOpen(MoreloopKind::Semi));  // the first visit opens it

    SelectChannel(kElchem);
    EXPECT_TRUE(page->HeaderShown().startsWith("Elchem"));
    EXPECT_EQ(page->ShownSettingsPanel(), S::Elchem);
    EXPECT_EQ(page->ShownCalibrationPanel(), C::Cv);
    EXPECT_FALSE(page->SettingsPanel(S::Semi)->isVisible());
    EXPECT_FALSE(page->CalibrationPanel(C::Semi)->isVisible());
    EXPECT_TRUE(Visible(page->SettingsPanel(S::Elchem)));
    EXPECT_TRUE(Visible(page->CalibrationPanel(C::Cv)));
    EXPECT_FALSE(page->Extras().IsOpen(MoreloopKind::Semi));
    EXPECT_TRUE(page->Extras().IsOpen(MoreloopKind::Elchem));
    EXPECT_FALSE(Enabled(kCyclic));  // not heated
    EXPECT_TRUE(Enabled(kMore));

    // A heated sensor without panels of its own: the empty panel, no calibration panel,
    // but cyclic mode and heating.
    SelectChannel(kSemiCycl);
    EXPECT_EQ(page->ShownSettingsPanel(), S::Empty);
    EXPECT_TRUE(Visible(page->SettingsPanel(S::Empty)));
    EXPECT_EQ(page->ShownCalibrationPanel(), std::nullopt);
    for (const C kind : {C::Cv, C::Semi, C::TCatpwr}) {
        EXPECT_FALSE(page->CalibrationPanel(kind)->isVisible());
    }
    EXPECT_FALSE(page->Extras().AnyOpen());
    for (const int id : {kCyclic, kHeatingLess, kHeatingMore}) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
    EXPECT_FALSE(Enabled(kMore));
}

// A sensor read of another page that is still running when the page is shown holds another
// channel's sensor: the page shows nothing of it.
TEST_F(CalibrationDialogTest, AnotherChannelsSensorIsNeverShown) {
    ModbusTiming slower = SimInstrument::ShortTiming();
    slower.readPauseMs = 20;
    engine.Channel().SetTiming(slower);
    ASSERT_TRUE(engine.ReadSensor(kSemi));
    page = std::make_unique<CalibrationDialog>(nullptr, scope.settings, engine);
    page->Create();
    page->show();
    {
        const QSignalBlocker quiet(Combo(kChannel));
        Combo(kChannel)->setCurrentIndex(kElchem);
    }
    page->setEnabled(true);
    EXPECT_EQ(engine.engineState, EngineState::ReadSensor);  // the page cannot read now
    ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
    QCoreApplication::processEvents();
    {
        auto engineData = engine.Data();
        EXPECT_EQ(engineData->sensorData.KS.texts[0], "Semi");
    }
    EXPECT_EQ(page->ShownSettingsPanel(), std::nullopt);
    EXPECT_EQ(page->ShownCalibrationPanel(), std::nullopt);
    EXPECT_TRUE(page->HeaderShown().isEmpty());
    EXPECT_FALSE(page->Extras().AnyOpen());

    page->ReadCommand();
    WaitLoop();
    EXPECT_EQ(page->ShownSettingsPanel(), SettingsPanelKind::Elchem);
    EXPECT_TRUE(page->HeaderShown().startsWith("Elchem"));
}

TEST_F(CalibrationDialogTest, CyclicModeSwitchesThePeriodLists) {
    Open(kSemi);
    EXPECT_TRUE(Enabled(kPollPeriod));
    EXPECT_FALSE(Enabled(kCyclePeriod));
    EXPECT_EQ(Combo(kPollPeriod)->currentText(), "500 мс");
    EXPECT_EQ(Combo(kCyclePeriod)->currentText(), "10 сек");
    Click(kCyclic);
    EXPECT_FALSE(Enabled(kPollPeriod));
    EXPECT_TRUE(Enabled(kCyclePeriod));
    EXPECT_EQ(Loop().cyclicMode, 1);
    Combo(kCyclePeriod)->setCurrentIndex(2);
    EXPECT_EQ(Loop().cyclePeriod, 30000);
    Click(kCyclic);
    EXPECT_TRUE(Enabled(kPollPeriod));
    EXPECT_FALSE(Enabled(kCyclePeriod));
    EXPECT_EQ(Loop().cyclicMode, 0);
    Combo(kPollPeriod)->setCurrentIndex(4);
    EXPECT_EQ(Loop().pollPeriod, 2000);
}

TEST_F(CalibrationDialogTest, HeatingOffsetStopsAtMinusFiveHundred) {
    Open(kSemi);
    EXPECT_EQ(page->ControlText(kHeatingOffset), "+0 мс");
    for (int step = 0; step < 50; ++step) {
        Click(kHeatingLess);
    }
    EXPECT_EQ(page->ControlText(kHeatingOffset), "-500 мс");
    EXPECT_EQ(Loop().heatingTime, 1500);
    Click(kHeatingLess);
    EXPECT_EQ(page->HeatingOffset(), -500);
    EXPECT_EQ(Loop().heatingTime, 1500);
    Click(kHeatingMore);
    EXPECT_EQ(page->ControlText(kHeatingOffset), "-490 мс");
    EXPECT_EQ(Loop().heatingTime, 1510);
}

TEST_F(CalibrationDialogTest, TheLoopFileIsWrittenOnlyWhenChosen) {
    Open(kElchem);
    // Cancelled: the box goes back and the loop has no file.
    Click(kToFile);
    ASSERT_EQ(prompts.files.size(), 1U);
    EXPECT_EQ(prompts.files[0].defaultName, "looplog.csv");
    EXPECT_EQ(prompts.files[0].extension, "csv");
    EXPECT_EQ(prompts.files[0].filter, "CSV files (*.csv);;All files (*.*)");
    EXPECT_TRUE(prompts.files[0].overwritePrompt);
    EXPECT_FALSE(Button(kToFile)->isChecked());
    EXPECT_EQ(Loop().writeFile, 0);
    EXPECT_FALSE(std::filesystem::exists(PathOf("looplog.csv")));

    // Chosen: the loop's points go into it while the graph grows.
    const std::string path = PathOf("looplog.csv");
    prompts.fileAnswers.push_back(path);
    Click(kToFile);
    EXPECT_TRUE(Button(kToFile)->isChecked());
    EXPECT_EQ(Loop().writeFile, 1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return LineCount(FileText(path)) >= 3; }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return page->Graph().points.size() >= 3; }));
    EXPECT_EQ(page->Graph().series[0], 0);  // the concentration
    EXPECT_TRUE(prompts.messages.empty());
    Click(kToFile);  // released: the file is closed and grows no more
    EXPECT_EQ(Loop().writeFile, 0);
    const std::string closed = FileText(path);
    const size_t shown = page->Graph().points.size();
    ASSERT_TRUE(ProcessEventsUntil([&] { return page->Graph().points.size() > shown + 1; }));
    EXPECT_EQ(FileText(path), closed);
}

TEST_F(CalibrationDialogTest, ALoopFileThatCannotBeMadeIsReportedOnce) {
    Open(kElchem);
    prompts.fileAnswers.push_back(PathOf("missing/looplog.csv"));
    Click(kToFile);
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0].caption, "Ошибка!");
    EXPECT_NE(prompts.messages[0].text.find("missing/looplog.csv"), std::string::npos);
    EXPECT_FALSE(Button(kToFile)->isChecked());
    // The loop goes on without the file, and further restarts say nothing more.
    EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);
    Combo(kPollPeriod)->setCurrentIndex(1);
    EXPECT_EQ(Loop().writeFile, 0);
    EXPECT_EQ(prompts.messages.size(), 1U);
    const size_t shown = page->Graph().points.size();
    ASSERT_TRUE(ProcessEventsUntil([&] { return page->Graph().points.size() > shown; }));
}

// A loop file that stops taking points (a device that is always full) releases "В файл" and
// says why, once; the loop goes on without it.
TEST_F(CalibrationDialogTest, ALoopFileThatStopsTakingPointsIsReportedAndReleased) {
    Open(kElchem);
    prompts.fileAnswers.push_back("/dev/full");
    Click(kToFile);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !prompts.messages.empty(); }));
    EXPECT_EQ(prompts.messages[0].caption, "Ошибка!");
    EXPECT_EQ(prompts.messages[0].text,
              std::string("Запись точек в файл остановлена.\n/dev/full\n") + std::strerror(ENOSPC));
    EXPECT_FALSE(Button(kToFile)->isChecked());
    EXPECT_EQ(Loop().writeFile, 0);
    EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);
    const size_t shown = page->Graph().points.size();
    ASSERT_TRUE(ProcessEventsUntil([&] { return page->Graph().points.size() > shown + 1; }));
    EXPECT_EQ(prompts.messages.size(), 1U);
}

TEST_F(CalibrationDialogTest, NothingToPollStopsTheLoopAndClearsItsPoints) {
    Open(kElchem);
    ASSERT_TRUE(ProcessEventsUntil([&] { return page->Graph().points.size() >= 2; }));
    Click(kConcentration);  // the ADC is still polled through the dialog
    EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);
    EXPECT_EQ(Loop().pollConcentration, 0);
    EXPECT_EQ(Loop().pollAdc, 1);
    page->Extras().Close(MoreloopKind::Elchem);
    ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(EnginePoints(), 0U);
    EXPECT_TRUE(page->Graph().points.empty());
    // Concentration again: the loop runs.
    Click(kConcentration);
    EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);
}

TEST_F(CalibrationDialogTest, AHeaterLogTakesEveryOtherPollingAway) {
    Open(kSemi);
    ClickExtra(MoreloopKind::Semi, moreloop_dialogs::kPollPwm);
    EXPECT_EQ(Loop().pollPwm, 1);
    window_handles::Post(page->Handle(), MSG_HEATER_LOG_SHOWN, 0, 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
    EXPECT_FALSE(page->IsChecked(kConcentration));
    const DialogWindow* semi = page->Extras().OpenDialog(MoreloopKind::Semi);
    ASSERT_NE(semi, nullptr);
    EXPECT_FALSE(semi->IsChecked(moreloop_dialogs::kPollPwm));
    EXPECT_EQ(page->Graph().series, (GraphWnd::Selectors{-1, -1, -1, -1}));

    // While the settings are read there is no loop to stop: the read goes on to its end.
    ModbusTiming slower = SimInstrument::ShortTiming();
    slower.readPauseMs = 50;
    engine.Channel().SetTiming(slower);
    page->ReadCommand();
    ASSERT_EQ(engine.engineState, EngineState::ReadSensorSettings);
    window_handles::Post(page->Handle(), MSG_HEATER_LOG_SHOWN, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.engineState, EngineState::ReadSensorSettings);
    ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.engineState, EngineState::Idle);  // nothing to poll after the read
    EXPECT_TRUE(page->Control(kReread)->isEnabled());
}

TEST_F(CalibrationDialogTest, TheGraphTakesAtMostFourSeries) {
    using namespace moreloop_dialogs;
    Open(kSemi);
    EXPECT_EQ(page->Graph().series, (GraphWnd::Selectors{0, -1, -1, -1}));
    for (const int box :
         {kPollHeaterTemperature, kPollSensorResistance, kPollVoltages, kGraphHeaterTemperature,
          kGraphSensorResistance, kGraphShuntVoltage, kGraphHeaterVoltage}) {
        ClickExtra(MoreloopKind::Semi, box);
    }
    EXPECT_EQ(page->Graph().series, (GraphWnd::Selectors{0, 3, 4, 5}));
    const LoopSettings loop = Loop();
    EXPECT_EQ(loop.pollHeaterTemperature, 1);
    EXPECT_EQ(loop.pollSensorResistance, 1);
    EXPECT_EQ(loop.pollVoltages, 1);
    EXPECT_EQ(loop.pollPwm, 0);
    Click(kPlotConcentration);
    EXPECT_EQ(page->Graph().series, (GraphWnd::Selectors{3, 4, 5, 6}));
    EXPECT_EQ(Loop().pollConcentration, 1);  // plotted or not, it is polled
    ASSERT_TRUE(ProcessEventsUntil([&] { return page->Graph().Scale(3).hasData; }));
}

// A two-point calibration from the page's panel: each request stops the loop, which comes
// back when it ends, and the coefficients read back are the sensor's new ones.
TEST_F(CalibrationDialogTest, CalibrationInterruptsTheLoopAndItComesBack) {
    using namespace calibration_panels;
    Open(kElchem);
    DialogWindow& cv = *page->CalibrationPanel(CalibrationPanelKind::Cv);
    const QString v1Before = cv.ControlText(kV1Value);
    const auto press = [&](int button, int edit, const QString& text) {
        if (edit != 0) {
            cv.SetControlText(edit, text);
        }
        cv.ControlAs<QAbstractButton>(button)->click();
        EXPECT_NE(engine.engineState, EngineState::CalibrationLoop) << button;
        WaitLoop();
    };
    sim.now = 0;
    press(kCalibrateC1, kC1Edit, "0");
    sim.now = 30;  // the gas has risen by then
    press(kCalibrateC2, kC2Edit, "70");
    press(kReadV1, 0, {});
    EXPECT_EQ(cv.ControlText(kV1Value).toStdString(), sim.bank.Value(kElchem + 1, "V1"));
    EXPECT_NE(cv.ControlText(kV1Value), v1Before);
    const size_t shown = page->Graph().points.size();
    ASSERT_TRUE(ProcessEventsUntil([&] { return page->Graph().points.size() > shown; }));
}

// A calibration point waits for the next heated cycle: loop settings changed meanwhile keep
// it waiting and the factory buttons held; leaving cyclic mode loses it, in words.
TEST_F(CalibrationDialogTest, AWaitingPointOutlivesLoopSettingsAndIsToldWhenLost) {
    using namespace calibration_panels;
    Open(kSemi);
    Click(kCyclic);  // the first heated cycle is a whole period away
    auto& selector =
        dynamic_cast<CalibSelectPanel&>(*page->CalibrationPanel(CalibrationPanelKind::Semi));
    CalibValuePanel& points = selector.ByConcentration();
    points.SetControlText(kC1Edit, "0");
    points.ControlAs<QAbstractButton>(kCalibrateC1)->click();
    ASSERT_TRUE(engine.IsLoopPointPending());
    ASSERT_EQ(prompts.messages.size(), 1U);  // the reading had not settled: confirmed
    EXPECT_EQ(prompts.messages[0].text, "Показания еще не установились. Калибровать все равно?");
    ASSERT_TRUE(ProcessEventsUntil([&] { return !Enabled(kFactorySave); }));
    EXPECT_FALSE(Enabled(kFactoryLoad));

    const std::function<void()> changes[] = {
        [&] { Combo(kCyclePeriod)->setCurrentIndex(1); },
        [&] { Click(kHeatingMore); },
        [&] { Click(kToFile); },  // the save dialog cancelled
        [&] { Click(kMore); },
        [&] { window_handles::Post(page->Handle(), MSG_LOOP_RESTART, 0, 0); },
    };
    for (size_t k = 0; k < std::size(changes); ++k) {
        SCOPED_TRACE(k);
        changes[k]();
        QCoreApplication::processEvents();
        EXPECT_TRUE(engine.IsLoopPointPending());
        EXPECT_FALSE(points.Control(kCalibrateC2)->isEnabled());
        EXPECT_FALSE(Enabled(kFactorySave));
    }
    EXPECT_EQ(Loop().cyclePeriod, 20000);
    EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);
    EXPECT_EQ(prompts.messages.size(), 1U);

    Click(kCyclic);
    ASSERT_TRUE(ProcessEventsUntil([&] { return prompts.messages.size() > 1; }));
    EXPECT_EQ(
        prompts.messages[1].text,
        "Калибровка не выполнена: цикл с нагревом остановлен раньше, чем точка ушла в сенсор");
    EXPECT_FALSE(engine.IsLoopPointPending());
    EXPECT_TRUE(points.Control(kCalibrateC2)->isEnabled());
    EXPECT_TRUE(Enabled(kFactorySave));
}

// A reading that drifts is told unstable, and a point is then confirmed first; once it has
// settled the point goes out, and the history gets the reading as found before it, the reading
// as left once it settled again, the reference gas and the cylinder. The record then holds them.
TEST_F(CalibrationDialogTest, APointKeepsTheReadingAsFoundAndAsLeftWithTheGas) {
    using namespace calibration_panels;
    scope.store.WriteInt("Calibration", "StabilityWindowMs", 1000);
    scope.store.WriteInt("Calibration", "SettleLimitMs", 10000);
    TempDir dir;
    ServiceHistory history(dir / "history.sqlite");
    Identify(history);
    sim.now = 20;
    Open(kElchem);
    Combo(kPollPeriod)->setCurrentIndex(0);  // 100 ms
    WaitLoop();
    const auto verdict = [&] { return page->ReadingStability().verdict; };
    const auto shown = [&] { return page->ControlText(kStability).toStdString(); };

    // The gas swings: a few seconds of it pass with every point.
    QTimer drift;
    QObject::connect(&drift, &QTimer::timeout, [&] { sim.now = sim.now + 3; });
    drift.start(50);
    ASSERT_TRUE(ProcessEventsUntil([&] { return verdict() == StabilityVerdict::Unstable; }));
    EXPECT_TRUE(shown().starts_with("нестабильно\nдрейф ")) << shown();
    DialogWindow& cv = *page->CalibrationPanel(CalibrationPanelKind::Cv);
    prompts.messageAnswers.push_back(IDCANCEL);
    cv.SetControlText(kC2Edit, QStringLiteral("70"));
    cv.ControlAs<QAbstractButton>(kCalibrateC2)->click();
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);  // not sent
    EXPECT_EQ(prompts.modals.size(), 1U);                         // the gas was asked for

    drift.stop();
    ASSERT_TRUE(ProcessEventsUntil([&] { return verdict() == StabilityVerdict::Stable; }));
    EXPECT_EQ(shown(), "стабильно");
    const double found = page->ReadingStability().mean;
    cv.ControlAs<QAbstractButton>(kCalibrateC2)->click();
    EXPECT_EQ(prompts.messages.size(), 1U);  // settled: nothing to confirm
    EXPECT_EQ(prompts.modals.size(), 2U);    // the reference is asked before each point
    ASSERT_TRUE(ProcessEventsUntil([&] {
        history.Flush();
        return !HistoryStore(dir / "history.sqlite", HistoryStore::Mode::Read)
                    .Calibrations({})
                    .empty();
    }));
    const auto rows =
        HistoryStore(dir / "history.sqlite", HistoryStore::Mode::Read).Calibrations({});
    ASSERT_EQ(rows.size(), 1U);
    const CalibrationRow& row = rows[0].calibration;
    EXPECT_EQ(row.point, "C2");
    EXPECT_EQ(row.value, "70");
    EXPECT_EQ(row.result, "written");
    ASSERT_TRUE(row.asFound.has_value());
    EXPECT_NEAR(ParseDoubleText(*row.asFound), found, 1e-3);
    EXPECT_EQ(row.asFoundState, "stable");
    ASSERT_TRUE(row.asLeft.has_value());
    EXPECT_NEAR(ParseDoubleText(*row.asLeft), 70, 0.05);  // the line now goes through 70
    EXPECT_EQ(row.asLeftState, "stable");
    EXPECT_EQ(row.gasConcentration, "70.0");
    EXPECT_EQ(row.gasUnits, "мг/м3");
    EXPECT_EQ(row.cylinder, "Б-77031");
    EXPECT_EQ(row.certificate, "П-5");
    EXPECT_EQ(row.referenceWarnings, "");
    EXPECT_TRUE(row.chamberTemperature.has_value());
    EXPECT_EQ(row.technician, "Петров");
    EXPECT_TRUE(row.cylinderExpires.has_value());
    EXPECT_TRUE(row.maintenanceDays.has_value());

    const std::string pdf = PathOf("record.pdf");
    prompts.fileAnswers.push_back(pdf);
    Click(kRecord);
    EXPECT_EQ(prompts.messages.size(), 1U);
    EXPECT_GT(std::filesystem::file_size(pdf), 1000U);
    const std::string csv = PathOf("record.csv");
    prompts.fileAnswers.push_back(csv);
    Click(kRecord);
    EXPECT_NE(FileText(csv).find(";C2;70;"), std::string::npos) << FileText(csv);
    EXPECT_NE(FileText(csv).find("Б-77031"), std::string::npos);
}

// An expired cylinder needs the engineer's word, which the point then carries; the record
// offered while the point waits marks it so.
TEST_F(CalibrationDialogTest, AnExpiredCylinderIsConfirmedAndTheWaitingPointRecorded) {
    using namespace calibration_panels;
    TempDir dir;
    ServiceHistory history(dir / "history.sqlite");
    OpenSettled(history);

    EnterCylinder("01.01.2020");
    DialogWindow& cv = *page->CalibrationPanel(CalibrationPanelKind::Cv);
    cv.SetControlText(kC2Edit, QStringLiteral("70"));
    prompts.messageAnswers.push_back(IDCANCEL);
    cv.ControlAs<QAbstractButton>(kCalibrateC2)->click();
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0].text,
              "Эталон вызывает сомнения:\nсрок годности баллона истек\nКалибровать все равно? "
              "Предупреждения войдут в протокол.");
    EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);  // not sent

    cv.ControlAs<QAbstractButton>(kCalibrateC2)->click();  // confirmed this time
    ASSERT_EQ(prompts.messages.size(), 2U);
    WaitLoop();
    const std::string csv = PathOf("record.csv");
    prompts.fileAnswers.push_back(csv);
    Click(kRecord);
    const std::string waiting = FileText(csv);
    EXPECT_NE(waiting.find(";C2;70;"), std::string::npos) << waiting;
    EXPECT_NE(waiting.find("ожидает показаний после калибровки"), std::string::npos) << waiting;
    EXPECT_NE(waiting.find("01.01.2020 (срок годности истек)"), std::string::npos) << waiting;

    ASSERT_TRUE(ProcessEventsUntil([&] {
        history.Flush();
        return !HistoryStore(dir / "history.sqlite", HistoryStore::Mode::Read)
                    .Calibrations({})
                    .empty();
    }));
    const auto rows =
        HistoryStore(dir / "history.sqlite", HistoryStore::Mode::Read).Calibrations({});
    const CalibrationRow& row = rows[0].calibration;
    EXPECT_EQ(row.referenceWarnings, "срок годности баллона истек");
    EXPECT_FALSE(row.rangeHigh.empty());  // the channel's range as last read
    EXPECT_EQ(row.asLeftState, "stable");
}

// A point that waits for its reading as left when the page is left is recorded without one,
// and the engineer is told.
TEST_F(CalibrationDialogTest, LeavingWhileAPointSettlesRecordsItWithoutAReadingAsLeft) {
    using namespace calibration_panels;
    TempDir dir;
    ServiceHistory history(dir / "history.sqlite");
    OpenSettled(history);
    DialogWindow& cv = *page->CalibrationPanel(CalibrationPanelKind::Cv);
    cv.SetControlText(kC2Edit, QStringLiteral("70"));
    cv.ControlAs<QAbstractButton>(kCalibrateC2)->click();
    WaitLoop();
    page->setEnabled(false);
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0].text,
              "Ожидание установившихся показаний прервано: показания после калибровки не записаны");
    history.Flush();
    const auto rows =
        HistoryStore(dir / "history.sqlite", HistoryStore::Mode::Read).Calibrations({});
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_TRUE(rows[0].calibration.asFound.has_value());
    EXPECT_FALSE(rows[0].calibration.asLeft.has_value());
    EXPECT_EQ(rows[0].calibration.asLeftState, "interrupted");
}

// The heater log needs the sensor to itself: its tab ends cyclic heating as well.
TEST_F(CalibrationDialogTest, ShowingTheHeaterLogEndsCyclicMode) {
    Open(kSemi);
    Click(kCyclic);
    ASSERT_EQ(Loop().cyclicMode, 1);
    window_handles::Post(page->Handle(), MSG_HEATER_LOG_SHOWN, 0, 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
    EXPECT_FALSE(page->IsChecked(kCyclic));
    EXPECT_TRUE(Enabled(kPollPeriod));
    EXPECT_TRUE(RequestAccepted(EngineRequest::StartIntlog, engine.engineState,
                                engine.IsLoopPointPending()));
}

// A read of the newly chosen channel that could not even start leaves the engine on the old
// channel: the next change of the loop reads the chosen one instead of polling the old one.
TEST_F(CalibrationDialogTest, AFailedChannelReadIsNeverFollowedByTheOldChannelsLoop) {
    Open(kSemi);
    engine.linkType = LinkType::None;  // no link for the read
    Combo(kChannel)->setCurrentIndex(kElchem);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    engine.linkType = LinkType::Serial;
    Combo(kPollPeriod)->setCurrentIndex(1);
    EXPECT_NE(engine.engineState, EngineState::CalibrationLoop);
    WaitLoop();
    EXPECT_EQ(page->ShownSettingsPanel(), SettingsPanelKind::Elchem);
    auto engineData = engine.Data();
    EXPECT_EQ(engineData->channelIndex, kElchem);
}

// A factory command the sensor refuses is told; one it takes is not.
TEST_F(CalibrationDialogTest, ARefusedFactoryOperationIsTold) {
    Open(kElchem);
    const struct {
        int button;
        const char* command;
        const char* refused;  // nullptr: the sensor takes it
    } cases[] = {
        {kFactorySave, "@CSMC", nullptr},
        {kFactorySave, "@CSMC", "Заводские настройки не сохранены: сенсор не принял команду"},
        {kFactoryLoad, "@WMMC", "Заводские настройки не загружены: сенсор не принял команду"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        sim.Override(c.refused != nullptr ? c.command : "", "@ERMC 1,");
        prompts.messages.clear();
        prompts.messageAnswers.push_back(IDOK);
        Click(c.button);
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return engine.engineState == EngineState::ReadSensorSettings; }));
        WaitLoop();
        ASSERT_EQ(prompts.messages.size(), c.refused != nullptr ? 2U : 1U);  // after the question
        if (c.refused != nullptr) {
            EXPECT_EQ(prompts.messages[1].text, c.refused);
            EXPECT_EQ(prompts.messages[1].caption, "Ошибка!");
        }
    }
}

TEST_F(CalibrationDialogTest, FactorySettingsAreConfirmedFirst) {
    Open(kElchem);
    struct Case {
        int button;
        const char* question;
        EngineState runs;
    };
    const Case cases[] = {
        {kFactorySave, "Подтвердите сохранение заводских настроек сенсора",
         EngineState::FactorySave},
        {kFactoryLoad, "Подтвердите загрузку заводских настроек сенсора", EngineState::FactoryLoad},
    };
    for (const Case& c : cases) {
        prompts.messageAnswers.push_back(IDCANCEL);
        const size_t asked = prompts.messages.size();
        Click(c.button);
        ASSERT_EQ(prompts.messages.size(), asked + 1);
        const MessageRequest& question = prompts.messages.back();
        EXPECT_EQ(question.caption, "Внимание!");
        EXPECT_EQ(question.text, c.question);
        EXPECT_EQ(question.icon, PromptIcon::Warning);
        EXPECT_EQ(question.buttons, PromptButtons::OkCancel);
        EXPECT_EQ(engine.engineState, EngineState::CalibrationLoop);  // nothing was sent

        prompts.messageAnswers.push_back(IDOK);
        Click(c.button);
        EXPECT_EQ(engine.engineState, c.runs);
        // After the operation the settings are read again and the loop resumes.
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return engine.engineState == EngineState::ReadSensorSettings; }));
        WaitLoop();
    }
}

// "График" of a heater-log panel asks the page for the log's graph: one window at the page's
// corner, gone with the page.
TEST_F(CalibrationDialogTest, TheHeaterLogGraphOpensOnceAndGoesWhenThePageIsLeft) {
    Open(kSemi);
    window_handles::Post(page->Handle(), MSG_HEATER_LOG_GRAPH, 0, 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return page->HeaterLogGraph() != nullptr; }));
    const QPointer<IntlogGraphFrame> frame = page->HeaterLogGraph();
    EXPECT_EQ(frame->size(), QSize(600, 400));
    EXPECT_EQ(frame->minimumSize(), QSize(400, 300));
    EXPECT_EQ(frame->geometry().topLeft(), page->mapToGlobal(QPoint(0, 0)));

    window_handles::Post(page->Handle(), MSG_HEATER_LOG_GRAPH, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->HeaterLogGraph(), frame.data());

    page->setEnabled(false);
    EXPECT_TRUE(frame.isNull());
}

TEST_F(CalibrationDialogTest, LeavingClosesTheTraceAndTheExtrasComeBack) {
    Open(kElchem);
    prompts.fileAnswers.push_back(PathOf("missing/log.txt"));
    Click(kTrace);
    ASSERT_EQ(prompts.messages.size(), 1U);  // a trace that cannot be made is reported
    EXPECT_FALSE(engine.Channel().TraceOpen());
    const std::string trace = PathOf("log.txt");
    EXPECT_EQ(page->ControlText(kTrace), "Начать лог");
    prompts.fileAnswers.push_back(trace);
    Click(kTrace);
    EXPECT_EQ(prompts.files.back().defaultName, "log.txt");
    EXPECT_TRUE(engine.Channel().TraceOpen());
    EXPECT_EQ(page->ControlText(kTrace), "Завершить лог");
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return FileText(trace).find("@RRDT") != std::string::npos; }));
    ASSERT_TRUE(page->Extras().IsOpen(MoreloopKind::Elchem));

    page->setEnabled(false);
    EXPECT_FALSE(engine.Channel().TraceOpen());
    EXPECT_FALSE(page->Extras().AnyOpen());
    EXPECT_EQ(page->ShownSettingsPanel(), std::nullopt);
    EXPECT_EQ(engine.engineState, EngineState::Idle);

    page->setEnabled(true);
    EXPECT_EQ(page->ControlText(kTrace), "Начать лог");
    WaitLoop();
    EXPECT_TRUE(page->Extras().IsOpen(MoreloopKind::Elchem));  // open when the page was left

    // Closed by the user: it stays closed after the next visit.
    page->Extras().Close(MoreloopKind::Elchem);
    page->setEnabled(false);
    page->setEnabled(true);
    WaitLoop();
    EXPECT_FALSE(page->Extras().AnyOpen());
    // F2 reads the settings again.
    page->OnKey(VK_F2);
    EXPECT_EQ(engine.engineState, EngineState::ReadSensorSettings);
    WaitLoop();
}

// The serial layout's fifth tab, as the engineer meets it: F2 from anywhere in the window
// reads the settings again, and another tab stops the loop.
TEST_F(CalibrationDialogTest, TheSerialLayoutsCalibrationTab) {
    scope.settings.linkType = LinkType::Serial;
    scope.settings.comPort = engine.comPort;
    scope.settings.baudRate = engine.baudRate;
    PageSet pages;
    CalibrationDialog* shown = nullptr;
    pages.Set(PageKind::Calibration, [&](QWidget* parent) -> std::unique_ptr<TabPage> {
        auto made = std::make_unique<CalibrationDialog>(parent, scope.settings, engine);
        shown = made.get();
        return made;
    });
    auto window =
        std::make_unique<CTarvikMcSetupDlg>(scope.settings, engine, pages, MainWindowDialogs{});
    window->Create();
    window->SelectTab(4);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return engine.engineState == EngineState::CalibrationLoop && shown->ShownSettingsPanel();
    }));
    EXPECT_EQ(shown->ShownSettingsPanel(), SettingsPanelKind::Semi);
    EXPECT_TRUE(shown->SettingsPanel(SettingsPanelKind::Semi)->isVisible());

    window_handles::Post(window->Handle(), MSG_HOTKEY, VK_F2, 0);
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return engine.engineState == EngineState::ReadSensorSettings; }));
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return engine.engineState == EngineState::CalibrationLoop; }));

    window->SelectTab(2);
    EXPECT_FALSE(shown->IsActive());
    EXPECT_NE(engine.engineState, EngineState::CalibrationLoop);
    EXPECT_FALSE(shown->Extras().AnyOpen());
    window->OnCommand(IDCANCEL);
}

}  // namespace
