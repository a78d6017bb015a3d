/*
 * Checks the calibration page's decisions as plain function calls, with no window, event loop or
 * instrument involved. Sensor data with a chosen type answer goes through SensorKindOf, and the
 * resulting kind then decides the loop settings and which controls are enabled. Panel choice,
 * period texts, heating steps, graph series and header text are checked straight from their
 * inputs. The tests share no state, so each can run alone and in any order. Larger sets of cases
 * sit in tables whose loops name the failing row.
 */
#include "pages/calibration/calibration_rules.h"

#include <gtest/gtest.h>

#include "device/engine_state.h"
#include "device/sensor_data.h"
#include "domain/sensor_type.h"

namespace {

// Sets both the text and its valid mark, since a reply counts as answered by the mark and not by
// the text alone. Every other reply stays as a fresh SensorData has it.
SensorData Answered(const char* type) {
    SensorData data;
    data.KS.texts[0] = type;
    data.KS.valid = 1;
    return data;
}

TEST(CalibrationRulesTest, PeriodListsReadInMillisecondsThenSeconds) {
    std::vector<std::string> poll;
    for (const uint32_t ms : kPollPeriodsMs) {
        poll.push_back(PeriodText(ms));
    }
    // Whole seconds take over from 1000 ms on, so 500 reads "500 мс" and 1000 reads "1 сек". The
    // full list is compared, so adding, dropping or reordering a period fails here.
    EXPECT_EQ(poll, (std::vector<std::string>{"100 мс", "200 мс", "500 мс", "1 сек", "2 сек",
                                              "5 сек", "10 сек"}));
    // The default is an index into the list, not a period: inserting an entry ahead of it would
    // silently select another period.
    EXPECT_EQ(kPollPeriodsMs[kDefaultPollPeriod], 500U);
    EXPECT_EQ(PeriodText(999), "999 мс");
    EXPECT_EQ(PeriodText(kCyclePeriodsMs[3]), "45 сек");
}

TEST(CalibrationRulesTest, HeatingOffsetMovesInTensAndStopsAtTheLimits) {
    struct Case {
        int from;
        int direction;
        int to;
    };
    // A step is ten times the direction, held within -500 to 500: 490 goes up to 500, and 500
    // stays there. The last row shows that a limit can be left again, -500 going back to -490.
    const Case cases[] = {{0, 1, 10},       {0, -1, -10},     {490, 1, 500},  {500, 1, 500},
                          {-490, -1, -500}, {-500, -1, -500}, {-500, 1, -490}};
    for (const Case& c : cases) {
        EXPECT_EQ(StepHeatingOffset(c.from, c.direction), c.to) << c.from << " " << c.direction;
    }
    // Zero carries a plus sign too, so the text always shows a sign.
    EXPECT_EQ(HeatingOffsetText(0), "+0 мс");
    EXPECT_EQ(HeatingOffsetText(-500), "-500 мс");
    EXPECT_EQ(HeatingOffsetText(120), "+120 мс");
}

TEST(CalibrationRulesTest, EachTypeGetsItsPanelsAndDialog) {
    using S = SettingsPanelKind;
    using C = CalibrationPanelKind;
    using M = MoreloopKind;
    struct Case {
        int type;
        S settings;
        std::optional<C> calibration;
        std::optional<M> extras;
    };
    // An empty optional means that the type has no such panel or dialog, which is separate from
    // S::Empty, a settings panel kind in its own right. The opto rows have a calibration panel yet
    // no extras, so one can't be derived from the other.
    const Case cases[] = {
        {kSensorOptoDyn, S::Opto, C::Cv, std::nullopt},
        {kSensorOptoMip, S::Opto, C::Cv, std::nullopt},
        {kSensorElchem, S::Elchem, C::Cv, M::Elchem},
        {kSensorOksik, S::Oksik, C::Cv, M::Elchem},
        {kSensorSemiCycl, S::Empty, std::nullopt, std::nullopt},
        {kSensorSemi, S::Semi, C::Semi, M::Semi},
        {kSensorTcatBrdg, S::TCatBrdg, C::Cv, M::TCatBrdg},
        {kSensorTcatPwr, S::TCatpwr, C::TCatpwr, M::TCatpwr},
        {kSensorCondTerm, S::Empty, std::nullopt, std::nullopt},
        {kSensorCondConv, S::Empty, std::nullopt, std::nullopt},
        {kSensorPid, S::Empty, std::nullopt, std::nullopt},
        {kSensorMipex, S::Opto, C::Cv, std::nullopt},
        {kSensorCubic, S::Opto, C::Cv, std::nullopt},
        {kSensorOptoCub, S::Opto, C::Cv, std::nullopt},
        {kSensorOther, S::Empty, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsPanelOf(c.type), c.settings) << c.type;
        EXPECT_EQ(CalibrationPanelOf(c.type), c.calibration) << c.type;
        EXPECT_EQ(MoreloopOf(c.type), c.extras) << c.type;
    }
}

TEST(CalibrationRulesTest, AnUnansweredTypeIsNeitherHeatedNorExtended) {
    const SensorKind unknown = SensorKindOf(SensorData{});
    EXPECT_FALSE(unknown.typeKnown);
    EXPECT_FALSE(unknown.heated);
    EXPECT_FALSE(unknown.extras);
    // An answered name the tool does not know is a heated type of its own.
    const SensorKind other = SensorKindOf(Answered("Xyz"));
    EXPECT_TRUE(other.typeKnown);
    EXPECT_EQ(other.type, kSensorOther);
    EXPECT_TRUE(other.heated);
    EXPECT_FALSE(other.extras);
    const SensorKind semiCycl = SensorKindOf(Answered("SemiCycl"));
    EXPECT_TRUE(semiCycl.heated);
    EXPECT_FALSE(semiCycl.extras);
    // The name is matched regardless of letter case and surrounding blanks; a strict comparison
    // would turn this sensor into kSensorOther, which counts as heated.
    const SensorKind elchem = SensorKindOf(Answered(" elchem "));
    EXPECT_EQ(elchem.type, kSensorElchem);
    EXPECT_FALSE(elchem.heated);
    EXPECT_TRUE(elchem.extras);
}

TEST(CalibrationRulesTest, TheLoopTakesThePagesChoices) {
    // An untouched choice gives the baseline for the cases below, above all the heating time of
    // 2000 ms to which the offset is added.
    const LoopSettings plain = LoopSettingsOf(LoopChoice{}, SensorKindOf(Answered("Elchem")));
    EXPECT_EQ(plain.cyclicMode, 0);
    EXPECT_EQ(plain.cyclePeriod, 10000);
    EXPECT_EQ(plain.heatingTime, 2000);
    EXPECT_EQ(plain.pollPeriod, 500);
    EXPECT_EQ(plain.pollConcentration, 1);
    EXPECT_EQ(plain.pollAdc, 0);
    EXPECT_EQ(plain.writeFile, 0);
    EXPECT_TRUE(plain.filePath.empty());

    LoopChoice choice;
    choice.cyclic = true;
    choice.heatingOffsetMs = -500;
    choice.cyclePeriodMs = 45000;
    choice.pollPeriodMs = 2000;
    choice.concentration = false;
    const LoopSettings semi = LoopSettingsOf(choice, SensorKindOf(Answered("Semi")));
    EXPECT_EQ(semi.cyclicMode, 1);
    EXPECT_EQ(semi.cyclicRawReading, 0);
    // 2000 ms plus the offset of -500.
    EXPECT_EQ(semi.heatingTime, 1500);
    EXPECT_EQ(semi.cyclePeriod, 45000);
    EXPECT_EQ(semi.pollPeriod, 2000);
    EXPECT_EQ(semi.pollConcentration, 0);
    // The choice is unchanged and only the sensor differs, so the raw reading in cyclic mode
    // follows from the type: being heated isn't enough, as SemiCycl shows.
    EXPECT_EQ(LoopSettingsOf(choice, SensorKindOf(Answered("TcatBrdg"))).cyclicRawReading, 1);
    EXPECT_EQ(LoopSettingsOf(choice, SensorKindOf(Answered("SemiCycl"))).cyclicRawReading, 0);
    // Cyclic mode needs a heated sensor.
    const LoopSettings elchem = LoopSettingsOf(choice, SensorKindOf(Answered("Elchem")));
    EXPECT_EQ(elchem.cyclicMode, 0);
    EXPECT_EQ(elchem.cyclicRawReading, 0);
    // A heating time that would vanish is the shortest one.
    choice.heatingOffsetMs = -2000;
    // 2000 - 2000 gives 0, which is raised to 10 ms.
    EXPECT_EQ(LoopSettingsOf(choice, SensorKindOf(Answered("Semi"))).heatingTime, 10);

    // The file only with a path.
    LoopChoice file;
    file.toFile = true;
    EXPECT_EQ(LoopSettingsOf(file, SensorKind{}).writeFile, 0);
    file.filePath = "/tmp/loop.csv";
    const LoopSettings written = LoopSettingsOf(file, SensorKind{});
    EXPECT_EQ(written.writeFile, 1);
    EXPECT_EQ(written.filePath, "/tmp/loop.csv");
    file.toFile = false;
    // The choice still holds the path, but it isn't passed on once writing to a file is off.
    EXPECT_TRUE(LoopSettingsOf(file, SensorKind{}).filePath.empty());
}

TEST(CalibrationRulesTest, AtMostFourSeriesConcentrationFirst) {
    using Series = std::array<int, kSeriesSlots>;
    // Concentration is series 0 and takes the first slot, leaving three for the others, so 6 is
    // dropped. Without it four fit and 7 is dropped. Unused slots hold -1, because 0 is a real
    // series.
    EXPECT_EQ(GraphSeries(true, {3, 4, 5, 6}), (Series{0, 3, 4, 5}));
    EXPECT_EQ(GraphSeries(false, {3, 4, 5, 6, 7}), (Series{3, 4, 5, 6}));
    EXPECT_EQ(GraphSeries(true, {}), (Series{0, -1, -1, -1}));
    EXPECT_EQ(GraphSeries(false, {1}), (Series{1, -1, -1, -1}));
}

TEST(CalibrationRulesTest, ControlsFollowTheEngineStateAndTheSensor) {
    const SensorKind semi = SensorKindOf(Answered("Semi"));
    const SensorKind elchem = SensorKindOf(Answered("Elchem"));
    struct Case {
        const char* name;
        EngineState state;
        SensorKind sensor;
        bool cyclic;
        bool pending;
        CalibrationControlStates expected;
    };
    // The expected flags are positional, so reordering the fields of CalibrationControlStates
    // changes what each row means. Cyclic mode on a heated sensor swaps the poll period for the
    // cycle period; on elchem the same request changes nothing. A pending point blocks only the
    // last flag, factory.
    const Case cases[] = {
        {"idle, semi",
         EngineState::Idle,
         semi,
         false,
         false,
         {true, true, true, false, true, true, true}},
        {"idle, semi cyclic",
         EngineState::Idle,
         semi,
         true,
         false,
         {true, true, true, true, false, true, true}},
        {"idle, elchem cyclic",
         EngineState::Idle,
         elchem,
         true,
         false,
         {true, true, false, false, true, true, true}},
        {"unknown type",
         EngineState::Idle,
         SensorKind{},
         false,
         false,
         {true, true, false, false, true, false, true}},
        {"settings read", EngineState::ReadSensorSettings, semi, false, false, {}},
        {"loop",
         EngineState::CalibrationLoop,
         semi,
         false,
         false,
         {true, true, true, false, true, true, true}},
        {"loop, point pending",
         EngineState::CalibrationLoop,
         semi,
         false,
         true,
         {true, true, true, false, true, true, false}},
        {"heater log",
         EngineState::Intlog,
         semi,
         false,
         false,
         {true, false, false, false, false, false, false}},
        {"measurements",
         EngineState::Measurements,
         elchem,
         false,
         false,
         {true, true, false, false, true, true, true}},
        {"factory load", EngineState::FactoryLoad, semi, false, false, {}},
    };
    for (const Case& c : cases) {
        const CalibrationControlStates got =
            ControlStatesOf(c.state, c.sensor, c.cyclic, c.pending);
        const CalibrationControlStates& want = c.expected;
        // Fields are compared one by one so that a failure names the control as well as the row.
        EXPECT_EQ(got.channel, want.channel) << c.name;
        EXPECT_EQ(got.concentration, want.concentration) << c.name;
        EXPECT_EQ(got.cyclic, want.cyclic) << c.name;
        EXPECT_EQ(got.cyclePeriod, want.cyclePeriod) << c.name;
        EXPECT_EQ(got.pollPeriod, want.pollPeriod) << c.name;
        EXPECT_EQ(got.more, want.more) << c.name;
        EXPECT_EQ(got.factory, want.factory) << c.name;
    }
}

TEST(CalibrationRulesTest, HeaderNamesTypeVersionAndSerialWhenAnswered) {
    SensorData data = Answered("Elchem");
    EXPECT_EQ(HeaderText(data), "Elchem");
    data.SS = {{"1.07"}, 1};
    data.IS = {{"1234"}, 1};
    EXPECT_EQ(HeaderText(data), "Elchem  1.07  №1234");
    // The texts stay in place and only the marks are cleared, so stale text must not show. The two
    // leading blanks remain because each later part brings its own separator, while an absent
    // version adds none.
    data.KS.valid = 0;
    data.SS.valid = 0;
    EXPECT_EQ(HeaderText(data), "  №1234");
    // No reading has been answered yet, which gives an empty text and not a zero.
    EXPECT_EQ(ReadingText(data), "");
    data.DT.texts[0] = "12.5";
    data.DT.valid = 1;
    EXPECT_EQ(ReadingText(data), "12.5");
}

}  // namespace
