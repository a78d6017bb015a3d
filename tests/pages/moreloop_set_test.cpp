// The additional-parameters dialogs of the calibration page, with the simulated instrument
// over a pseudo-terminal for their values.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "pages/loop_extras/moreloop_set.h"
#include "pages/page_contract.h"
#include "resources/dialogs/moreloop_layouts.h"
#include "tests/pages/panel_fixture.h"

namespace {

using namespace moreloop_dialogs;
using Message = PostedMessages::Message;

constexpr Message kRestartAndSeries{MSG_LOOP_OPTIONS, kLoopOptionsRestart | kLoopOptionsSeries, 0};
constexpr Message kSeriesOnly{MSG_LOOP_OPTIONS, kLoopOptionsSeries, 0};
const QPoint kCorner{120, 340};

// The loop's poll options, in the record's order.
std::vector<int32_t> PollOptions(const LoopSettings& s) {
    return {s.pollAdc,
            s.pollAmbientTemperature,
            s.pollHeaterTemperature,
            s.pollSensorResistance,
            s.pollVoltages,
            s.pollHeaterResistance,
            s.pollPwm,
            s.pollHumidity,
            s.pollCatalyticTemperatures,
            s.pollCatalyticResistances,
            s.pollCatalyticPowers};
}

class MoreloopSetTest : public testing::Test, protected SimulatedEngine {
protected:
    MoreloopSetTest() : SimulatedEngine({"Oksik", "Semi", "TcatPWR", "TcatBrdg"}) {}

    DialogWindow& Open(MoreloopKind kind) {
        set.Open(kind, kCorner, nullptr);
        DialogWindow* dialog = set.OpenDialog(kind);
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }

    // Clicks a box and lets the page take what the dialog posted.
    void Click(DialogWindow& dialog, int box) {
        const size_t before = page.received.size();
        dialog.ControlAs<QAbstractButton>(box)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return page.received.size() > before; }));
    }

    std::vector<int32_t> Applied(MoreloopKind kind) {
        LoopSettings settings;
        set.ApplyPollOptions(kind, settings);
        return PollOptions(settings);
    }

    void TakePosted() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    PostedMessages page;
    MoreloopSet set{engine, page.handle};
};

// An oxygen sensor uses the electrochemical dialog: ADC polled and plotted from the start,
// the ambient temperature offered; the values follow the loop.
TEST_F(MoreloopSetTest, ElchemDialogOfAnOxygenSensorPollsTheAdcFromTheStart) {
    ASSERT_TRUE(engine.ReadSensorSettings(0));
    ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
    DialogWindow& dialog = Open(MoreloopKind::Elchem);
    TakePosted();
    EXPECT_EQ(page.received, std::vector<Message>{kRestartAndSeries});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), "Дополнительные параметры");
    EXPECT_EQ(dialog.pos(), kCorner);
    EXPECT_EQ(dialog.ControlText(kPollAdc), "АЦП");
    EXPECT_EQ(dialog.ControlText(kPollAmbient), "Температура среды");
    EXPECT_TRUE(dialog.IsChecked(kPollAdc) && dialog.IsChecked(kGraphAdc));
    EXPECT_FALSE(dialog.IsChecked(kPollAmbient) || dialog.IsChecked(kGraphAmbient));
    EXPECT_EQ(set.FirstOpen(), MoreloopKind::Elchem);
    EXPECT_EQ(Applied(MoreloopKind::Elchem),
              std::vector<int32_t>({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(set.GraphValues(MoreloopKind::Elchem), std::vector<int>{1});

    // The loop polls what the dialog asks for; the dialog shows what it reads.
    Click(dialog, kPollAmbient);
    LoopSettings loop;
    loop.pollPeriod = 100;
    set.ApplyPollOptions(MoreloopKind::Elchem, loop);
    ASSERT_TRUE(engine.SetCalibrationLoop(loop));
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return !dialog.ControlText(kAdcValue).isEmpty() &&
               !dialog.ControlText(kAmbientValue).isEmpty();
    }));
    engine.StopCurrent();
    TakePosted();
    const SensorData read = page_contract::Copied(engine, &EngineData::sensorData);
    EXPECT_EQ(dialog.ControlText(kAdcValue).toStdString(), read.DV.texts[0]);
    EXPECT_EQ(dialog.ControlText(kAmbientValue).toStdString(), read.ST.texts[0]);
}

// A quantity no longer polled leaves the graph though its graph box stays ticked; a graph
// box asks the page for new series only.
TEST_F(MoreloopSetTest, UnpolledQuantityLeavesTheGraph) {
    DialogWindow& dialog = Open(MoreloopKind::Elchem);
    Click(dialog, kPollAdc);
    EXPECT_EQ(page.received.back(), kRestartAndSeries);
    EXPECT_TRUE(dialog.IsChecked(kGraphAdc));
    EXPECT_TRUE(set.GraphValues(MoreloopKind::Elchem).empty());
    EXPECT_EQ(Applied(MoreloopKind::Elchem)[0], 0);

    Click(dialog, kGraphAmbient);
    EXPECT_EQ(page.received.back(), kSeriesOnly);
    EXPECT_TRUE(set.GraphValues(MoreloopKind::Elchem).empty());
    Click(dialog, kPollAmbient);
    EXPECT_EQ(set.GraphValues(MoreloopKind::Elchem), std::vector<int>{2});
    Click(dialog, kPollAdc);
    EXPECT_EQ(set.GraphValues(MoreloopKind::Elchem), std::vector<int>({1, 2}));
}

// Escape and the close box end the dialog: the page restarts the loop without it, and the
// boxes are as they were when it opens again.
TEST_F(MoreloopSetTest, ClosingRestartsTheLoopAndKeepsTheBoxes) {
    const std::function<void(DialogWindow&)> closes[] = {
        [](DialogWindow& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [](DialogWindow& dialog) { dialog.close(); },
    };
    for (const auto& close : closes) {
        DialogWindow& dialog = Open(MoreloopKind::Semi);
        Click(dialog, kPollHumidity);
        Click(dialog, kGraphHumidity);
        page.received.clear();
        QTest::keyClick(&dialog, Qt::Key_Return);  // changes nothing
        EXPECT_TRUE(set.IsOpen(MoreloopKind::Semi));

        close(dialog);
        EXPECT_FALSE(set.IsOpen(MoreloopKind::Semi));
        EXPECT_FALSE(set.AnyOpen());
        TakePosted();
        EXPECT_EQ(page.received, std::vector<Message>{kRestartAndSeries});

        DialogWindow& again = Open(MoreloopKind::Semi);
        EXPECT_TRUE(again.IsChecked(kPollHumidity) && again.IsChecked(kGraphHumidity));
        EXPECT_EQ(set.GraphValues(MoreloopKind::Semi), std::vector<int>{10});
        Click(again, kPollHumidity);  // as at the start for the next way of closing
        Click(again, kGraphHumidity);
        set.Close(MoreloopKind::Semi);
    }
}

// Clearing the poll flags when a heater log starts unticks the poll boxes of the open
// dialog and of the closed ones, and leaves the graph boxes.
TEST_F(MoreloopSetTest, ClearedPollFlagsShowInTheOpenDialog) {
    DialogWindow& semi = Open(MoreloopKind::Semi);
    for (const int box : {kPollHeaterTemperature, kPollVoltages, kGraphShuntVoltage}) {
        Click(semi, box);
    }
    ASSERT_EQ(set.GraphValues(MoreloopKind::Semi), std::vector<int>{5});
    set.ClearPollFlags();
    EXPECT_FALSE(semi.IsChecked(kPollHeaterTemperature) || semi.IsChecked(kPollVoltages));
    EXPECT_TRUE(semi.IsChecked(kGraphShuntVoltage));
    for (const MoreloopKind kind : {MoreloopKind::Elchem, MoreloopKind::TCatBrdg,
                                    MoreloopKind::Semi, MoreloopKind::TCatpwr}) {
        EXPECT_EQ(Applied(kind), std::vector<int32_t>(11, 0));
        EXPECT_TRUE(set.GraphValues(kind).empty());
    }
}

// Each poll box sets its own option of the loop and brings its quantities to the graph in
// the rows' order.
TEST_F(MoreloopSetTest, EachPollBoxSetsItsLoopOption) {
    struct Case {
        MoreloopKind kind;
        int box;
        size_t option;  // in PollOptions
        std::vector<int> graphValues;
    };
    const Case cases[] = {
        {MoreloopKind::TCatBrdg, kPollAdc, 0, {}},
        {MoreloopKind::Elchem, kPollAmbient, 1, {1}},  // its graph box starts off
        {MoreloopKind::Semi, kPollHeaterTemperature, 2, {3}},
        {MoreloopKind::Semi, kPollSensorResistance, 3, {3, 4}},
        {MoreloopKind::Semi, kPollVoltages, 4, {3, 4, 5, 6, 7}},
        {MoreloopKind::Semi, kPollHeaterResistance, 5, {3, 4, 5, 6, 7, 8}},
        {MoreloopKind::Semi, kPollPwm, 6, {3, 4, 5, 6, 7, 8, 9}},
        {MoreloopKind::Semi, kPollAmbient, 1, {3, 4, 5, 6, 7, 8, 9, 2}},
        {MoreloopKind::Semi, kPollHumidity, 7, {3, 4, 5, 6, 7, 8, 9, 2, 10}},
        {MoreloopKind::TCatpwr, kPollHeaterTemperatures, 8, {11, 12}},
        {MoreloopKind::TCatpwr, kPollHeaterResistances, 9, {11, 12, 13, 14}},
        {MoreloopKind::TCatpwr, kPollPowers, 10, {11, 12, 13, 14, 15, 16, 17}},
    };
    // Every graph box of the Semi and TcatPWR dialogs ticked first.
    for (const MoreloopKind kind : {MoreloopKind::Semi, MoreloopKind::TCatpwr}) {
        DialogWindow& dialog = Open(kind);
        for (QAbstractButton* box : dialog.findChildren<QAbstractButton*>()) {
            if (box->text() == "на график") {
                box->click();
            }
        }
        set.Close(kind);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const std::vector<int32_t> before = Applied(c.kind);
        DialogWindow& dialog = Open(c.kind);
        Click(dialog, c.box);
        EXPECT_EQ(page.received.back(), kRestartAndSeries);
        std::vector<int32_t> expected = before;
        expected[c.option] = 1 - expected[c.option];
        EXPECT_EQ(Applied(c.kind), expected);
        EXPECT_EQ(set.GraphValues(c.kind), c.graphValues);
        set.Close(c.kind);
    }
}

}  // namespace
