/*
 * Drives the sensor parameters page against a simulated instrument and checks what it shows,
 * stores, writes and refuses. A test usually opens the page, which reads the sensor's passport and
 * the channel block, then edits cells through their own editors, presses the write button and
 * compares the simulator's passport texts and block bytes with what was typed. Edits also land in
 * a shared profile, checked in the settings store, in saved files and on the other parameters
 * page. What the simulator should answer or hold at the first read has to be set up before the
 * page is opened. Further tests cover changing the channel during a read, leaving the page, hot
 * keys through the main window and the question asked before a write.
 */
#include "pages/parameters/sensor_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/tarvik_mc_setup_dlg.h"
#include "device/raw_bytes.h"
#include "domain/date_time.h"
#include "domain/sensor_type.h"
#include "pages/parameters/modbus_dialog.h"
#include "pages/parameters/modbus_list_ctrl.h"
#include "pages/parameters/sensor_list_ctrl.h"
#include "pages/parameters/sensor_rd_list_ctrl.h"
#include "pages/parameters/sensor_rows.h"
#include "platform/hot_key_filter.h"
#include "resources/dialogs/sensor_layout.h"
#include "resources/string_table.h"
#include "tests/pages/parameter_page_fixture.h"
#include "text/number_text.h"

namespace {

using namespace sensor_dialog;
using namespace sensor_rows;

// The same number serves as the entry in the analyte combo box, as casIndex in the profile and as
// the analyte byte of the channel block, so the tests compare all three with these constants.
constexpr int kCo = 14;  // analyte codes in the analyte list
constexpr int kNh3 = 2;
constexpr int kO2 = 6;
// Entries of the unit combo boxes; the sensor's unit row and the display unit row take the same
// numbers.
constexpr int kPpm = 3;  // unit entries
constexpr int kLel = 4;
// Background of cells whose value does not apply: the rows of an unchecked group, or the poll type
// of a sensor that cannot poll economically.
const QColor kGrey(200, 200, 200);

// Text a threshold cell shows when no threshold is set; it also stands for the new value in the
// question before a write.
std::string NotSet() {
    return std::string(StringText(StringId::kNotSet));
}

// Adds short accessors for the two sides a test compares: the page's cells as std::string, and
// what the simulated sensor and instrument hold.
class SensorDialogTest : public ParameterPageTest<SensorDialog> {
protected:
    using ParameterPageTest::ParameterPageTest;

    // The passport and the channel block set a flag each, and both must be set: waiting for one
    // alone would let a test look at a half-filled read column.
    bool ReadTaken() override { return Grid().sensorDataRead && Grid().channelDataRead; }

    // Text of a write grid cell, by default in the column the user edits; pass kReadColumn for
    // what came from the instrument.
    std::string Cell(int row, int column = kValueColumn) {
        return Grid().ItemText(row, column).toStdString();
    }
    std::string Info(int row) {
        return page->InfoGrid().ItemText(row, InfoListCtrl::kValueColumn).toStdString();
    }
    // Value the simulated sensor holds under a mnemonic. Channels count from 1 here but from 0 in
    // the block arrays, so channel 1 goes with Block(), which takes index 0.
    std::string Passport(const char* mnemonic, int channel = 1) {
        return sim.bank.Value(channel, mnemonic);
    }
    // Returns the block by value, so a copy taken before a write stays as it was and can be
    // compared with the block afterwards.
    RawBlock Block() { return sim.registers.ChannelBlock(0); }

    // Channel 1's block with its marker byte and reserved words cleared, so that a write
    // shows whether it sets them.
    void ClearMarkers() {
        // Starts from the block the instrument already holds, so that limits, thresholds and the
        // other fields keep their values and the marker and reserved words alone change.
        DeviceWriteSet set;
        set.channelBlocks[0] = Block();
        set.channelBlocks[0][channel_block::kMarker] = 0;
        // The reserved area runs to the end of the block and is cleared in 32-bit words, the same
        // steps in which the write test later checks it.
        for (size_t at = channel_block::kReserved; at < kBlockBytes; at += 4) {
            StoreLe32(set.channelBlocks[0], at, 0);
        }
        // Selects channel 1 alone for writing; the other channels' entries in the set stay
        // unfilled.
        set.writeChannel[0] = true;
        WriteDirectly(set);
    }
};

TEST_F(SensorDialogTest, ReadFillsTheReadColumnAndTheInformationGrid) {
    Open();
    const std::pair<int, const char*> passport[] = {
        {kSerialRow, "IS"},   {kProductionDateRow, "DS"}, {kCalibrationDateRow, "CD"},
        {kAnalyteRow, "CA"},  {kUnitRow, "UT"},           {kHighLimitRow, "CH"},
        {kLowLimitRow, "CL"}, {kManufacturerRow, "IM"},
    };
    for (const auto& [row, mnemonic] : passport) {
        // Without this, a mnemonic the simulator does not know would compare an empty text with an
        // empty cell and pass.
        EXPECT_FALSE(Passport(mnemonic).empty()) << mnemonic;
        EXPECT_EQ(Cell(row, kReadColumn), Passport(mnemonic)) << mnemonic;
    }
    // The simulated channel block: polling on, autocalibration off, thresholds 20 and 50.
    const std::pair<int, std::string> channel[] = {
        {kEnabledRow, "разрешен"},          {kAutocalibrationRow, "отключена"},
        {kPollTypeRow, "стандартный"},      {kDisplayUnitRow, "мг/м3"},
        {kFirstThresholdRow, "20.0"},       {kFirstThresholdRow + 1, "50.0"},
        {kFirstThresholdRow + 2, NotSet()}, {kFirstThresholdRow + 3, NotSet()},
    };
    // These rows come from the channel block rather than the passport, so they are compared with
    // the texts the page makes of the block's bytes and floats.
    for (const auto& [row, text] : channel) {
        EXPECT_EQ(Cell(row, kReadColumn), text) << row;
    }
    EXPECT_EQ(Info(1), "Elchem");
    EXPECT_EQ(Info(2), Passport("SS"));
    EXPECT_EQ(Info(3), Passport("V1"));
    EXPECT_EQ(Info(4), Passport("C1"));
    EXPECT_EQ(Info(5), Passport("V2"));
    EXPECT_EQ(Info(6), Passport("C2"));
    // Read as the instrument's texts are, whatever the desktop's locale.
    const double slope = (ParseDoubleText(Passport("C2")) - ParseDoubleText(Passport("C1"))) /
                         (ParseDoubleText(Passport("V2")) - ParseDoubleText(Passport("V1")));
    // The cell holds the slope rounded to six decimals, an error of at most 0.0000005, well within
    // the tolerance.
    EXPECT_NEAR(ParseDoubleText(Info(7)), slope, 1e-5);
    // Counts from the point to the end of the text: "0.123456" has 8 characters with the point at
    // index 1, which gives 7, the point and six digits.
    EXPECT_EQ(Info(7).size() - Info(7).find('.'), 7U);  // "%f": six decimals
}

TEST_F(SensorDialogTest, EqualSignalsShowADashForTheResolution) {
    // Makes the second signal equal to the first, so the slope's divisor V2 - V1 is zero. The
    // answer must be replaced before Open, which does the read.
    sim.Override("@RRV2", "@RAV2 " + Passport("V1"));
    Open();
    EXPECT_EQ(Info(5), Passport("V1"));
    EXPECT_EQ(Info(7), SensorRdListCtrl::kNoResolution);
}

TEST_F(SensorDialogTest, AnalyteDefaultsFollowTheChosenAnalyteAndRange) {
    struct Case {
        // A range of -1 leaves the range combo box alone and tests the one that comes with the
        // analyte. storedRange is the index kept in the profile, rangeText what the cell shows for
        // it: index 1 shows as "2".
        int analyte;
        int range;  // -1: the one the analyte brings
        int storedRange;
        std::string rangeText, unit, high;
        std::array<std::string, kThresholds> thresholds;
    };
    const Case cases[] = {
        {kNh3, -1, 1, "2", "мг/м3", "200.0", {"20.0", "60.0", NotSet(), NotSet()}},
        {kO2, 1, 1, "2", "%об.", "30.0", {"23.0", NotSet(), "18.0", NotSet()}},
    };
    Open();
    for (const Case& c : cases) {
        // Puts in an own limit and an own threshold first; otherwise the defaults could already be
        // in the cells and the checks would not show that choosing an analyte discards typed
        // values.
        Type(kHighLimitRow, "77");  // own values go back to the defaults
        Type(kFirstThresholdRow, "5");
        Choose(kAnalyteRow, c.analyte);
        if (c.range >= 0) {
            Choose(kRangeRow, c.range);
        }
        EXPECT_EQ(Cell(kRangeRow), c.rangeText);
        EXPECT_EQ(Cell(kUnitRow), c.unit);
        EXPECT_EQ(Cell(kDisplayUnitRow), c.unit);
        EXPECT_EQ(Cell(kHighLimitRow), c.high);
        for (int index = 0; index < kThresholds; ++index) {
            EXPECT_EQ(Cell(kFirstThresholdRow + index), c.thresholds[static_cast<size_t>(index)])
                << c.analyte << " " << index;
        }
        // The cells show numbers such as 200.0, but the profile must keep marks for "use the
        // default" instead: -1 for the high limit and a value of at least 1e8 for the threshold.
        // Storing the numbers shown would turn defaults into own values.
        const SensorProfile stored = StoredProfile().sensors[0];
        EXPECT_EQ(stored.casIndex, c.analyte);
        EXPECT_EQ(stored.rangeIndex, c.storedRange);
        EXPECT_EQ(stored.ch, -1);
        EXPECT_GE(stored.thUp1, 1e8F);
    }
}

// A typed value within its row's quantity is stored at once; one outside it is refused
// where it is typed, never replaced: the cell and the value to write stay, and a message
// names what is allowed.
TEST_F(SensorDialogTest, TypedValuesAreStoredAtOnceOrRefused) {
    // The pointer to member lets one loop check different profile fields. A null refusal means the
    // value is accepted without a message; otherwise shown and stored repeat the value from before
    // the attempt.
    struct Case {
        int row;
        QString typed;
        std::string shown;
        float SensorProfile::*field;
        float stored;
        const char* refusal = nullptr;
    };
    // The cases build on each other, so their order matters. After the high limit becomes 15.5,
    // the low limit may reach 15.4, one step of 0.1 below it, and a threshold may reach 15.5. A
    // refused entry expects the value an earlier case left in that row. A threshold of 0 is
    // accepted and means that none is set.
    const Case cases[] = {
        {kLowLimitRow, "0", "0.0", &SensorProfile::cl, 0},
        {kHighLimitRow, "15,5", "15.5", &SensorProfile::ch, 15.5},  // a decimal comma
        {kHighLimitRow, "0", "15.5", &SensorProfile::ch, 15.5, "Допустимо от 0,1 до 1000000"},
        {kHighLimitRow, "1,55", "15.5", &SensorProfile::ch, 15.5,
         "Допустимо знаков после запятой: 1"},
        {kLowLimitRow, "-5", "0.0", &SensorProfile::cl, 0, "Допустимо от 0 до 15,4"},
        {kFirstThresholdRow + 2, "12.5", "12.5", &SensorProfile::thDn1, 12.5},
        {kFirstThresholdRow + 2, "-3", "12.5", &SensorProfile::thDn1, 12.5,
         "Допустимо от 0 до 15,5"},
        {kFirstThresholdRow + 2, "5000", "12.5", &SensorProfile::thDn1, 12.5,
         "Допустимо от 0 до 15,5"},
        {kFirstThresholdRow + 2, "0", NotSet(), &SensorProfile::thDn1, 0},  // chosen: none
    };
    Open();
    Choose(kAnalyteRow, kNh3);  // 0..200 мг/м3
    for (const Case& c : cases) {
        // The count is taken before typing, so that an accepted value can be shown to bring no
        // message and a refused one exactly one.
        const size_t messages = prompts.messages.size();
        Type(c.row, c.typed);
        EXPECT_EQ(Cell(c.row), c.shown) << c.typed.toStdString();
        EXPECT_EQ(StoredProfile().sensors[0].*c.field, c.stored) << c.typed.toStdString();
        if (c.refusal != nullptr) {
            ASSERT_EQ(prompts.messages.size(), messages + 1) << c.typed.toStdString();
            EXPECT_EQ(prompts.messages.back().text, c.refusal);
        } else {
            EXPECT_EQ(prompts.messages.size(), messages) << c.typed.toStdString();
        }
    }
    // The spaces around the name are dropped before it is stored.
    Type(kManufacturerRow, " Acme ");
    Type(kSerialRow, "1234");
    // The group starts checked, so this click unchecks it: wrModbus becomes false and the group's
    // rows turn grey, while the sensor group's rows keep their normal background.
    ClickCheckBox(kChannelHeaderRow);
    EXPECT_EQ(StoredProfile().sensors[0].manufacturer, "Acme");
    EXPECT_FALSE(StoredProfile().wrModbus);
    // The serial number is kept apart from the profile, under its own section and as an integer;
    // only the cell pads it to eight digits, so 1234 shows as 00001234.
    EXPECT_EQ(store.ReadInt("SensorSerial", "Serial", 0), 1234);
    EXPECT_EQ(Cell(kSerialRow), "00001234");
    EXPECT_EQ(Grid().OnCellBackground(kFirstThresholdRow, kValueColumn), kGrey);
    EXPECT_FALSE(Grid().OnCellBackground(kHighLimitRow, kValueColumn).has_value());
}

// A number cell that holds no number refuses it: the cell and the value to write stay as
// they were, the row shows it failed and a message says what the cell expects. The sensor
// gets the number typed before, with a point.
TEST_F(SensorDialogTest, ANumberCellRefusesATextAndTheSensorGetsThePoint) {
    Open();
    Choose(kAnalyteRow, kCo);
    // Typed with a comma; the value is stored as 12.5 and has to reach the sensor with a point.
    Type(kHighLimitRow, "12,5");
    const std::string shown = Cell(kHighLimitRow);
    const size_t messages = prompts.messages.size();
    Type(kHighLimitRow, "abc");
    EXPECT_EQ(Cell(kHighLimitRow), shown);
    EXPECT_EQ(StoredProfile().sensors[0].ch, 12.5F);
    ASSERT_EQ(prompts.messages.size(), messages + 1);
    EXPECT_EQ(prompts.messages.back().text, "Введите число. Допустимо от 0,1 до 1000000");
    // Image 2 marks a failed row, the same image a failed write gives; 1 marks a written row and 0
    // none.
    EXPECT_EQ(Grid().CellImage(kHighLimitRow, ParameterListCtrl::kNameColumn), 2);
    // More decimals than the sensor keeps are refused, not rounded on the way.
    Type(kHighLimitRow, "1,55");
    EXPECT_EQ(prompts.messages.back().text, "Допустимо знаков после запятой: 1");
    EXPECT_EQ(StoredProfile().sensors[0].ch, 12.5F);
    // Two refused entries lie between typing 12,5 and this write, so the sensor receiving 12.5
    // shows that neither of them replaced the value to write.
    Write();
    EXPECT_EQ(Passport("CH"), "12.5");
}

// A click into a cell and away changes nothing: the number cell keeps its unrounded value,
// the unit keeps following the range and the status images stay.
TEST_F(SensorDialogTest, LeavingAnEditorWithoutAChoiceChangesNothing) {
    // Set in the settings before the page is made, so the page starts from values that no editor
    // has touched. They are saved too, so the stored profile can be compared before and after.
    settings.profile.sensors[0].casIndex = kNh3;
    settings.profile.sensors[0].rangeIndex = 1;  // 0..200 мг/м3
    settings.profile.sensors[0].ch = 150.7F;
    settings.SaveProfile();
    Open();
    ASSERT_EQ(Cell(kHighLimitRow), "150.7");
    // Gives all rows the written image first; an editor that reported a change on closing would
    // then show up as a changed image.
    WriteStatusTable written;
    written.fill(WriteStatus::Written);
    Grid().ShowWriteStatus(written);
    const auto shown = WriteColumn();
    const ProfileRecord before = StoredProfile();
    // Takes in number, text, date and list cells, because each kind of editor closes in its own
    // way and could report a change the user did not make.
    for (const int row : {kHighLimitRow, kUnitRow, kAnalyteRow, kRangeRow, kFirstThresholdRow,
                          kManufacturerRow, kProductionDateRow, kSerialRow}) {
        OpenAndLeave(row);
    }
    EXPECT_EQ(WriteColumn(), shown);
    EXPECT_EQ(StoredProfile(), before);
    EXPECT_EQ(Grid().Sensor().ch, 150.7F);
    // -1 means that no unit was chosen and the unit follows the range. Taking over the entry shown
    // while the editor closes would fix the unit and lose that.
    EXPECT_EQ(Grid().Sensor().utCode, -1);
}

// Both parameter pages work on the one profile of the settings: an edit on either page
// keeps the other page's edits, in the per-user store and in a saved profile file, and a
// profile loaded on one page is what the other shows when it is enabled again.
TEST_F(SensorDialogTest, BothParameterPagesKeepEachOthersEdits) {
    // Row numbers in the device page's grid, not in the sensor page's.
    constexpr int kStandardPeriodRow = 8;
    constexpr int kBrightnessRow = 19;
    Open();
    // Built on the same settings and engine objects as the sensor page; sharing the settings is
    // what lets each page see the other's edits.
    ModbusDialog device(nullptr, settings, engine);
    device.Create();
    device.show();
    // Switches pages as the tab control does: one enabled at a time.
    const auto showDevice = [&](bool shown) {
        (shown ? *page : static_cast<QWidget&>(device)).setEnabled(false);
        (shown ? static_cast<QWidget&>(device) : *page).setEnabled(true);
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return engine.engineState == EngineState::Idle &&
                   (shown ? device.WriteGrid().deviceDataRead : ReadTaken());
        }));
    };
    Choose(kAnalyteRow, kNh3);
    showDevice(true);
    ChooseIn(device.WriteGrid(), kStandardPeriodRow, 6);  // 30 s
    ChooseIn(device.WriteGrid(), kBrightnessRow, 2);
    showDevice(false);
    // Unchecks the channel group, which is stored as wrModbus false: a choice made on this page
    // after the device page's edits.
    ClickCheckBox(kChannelHeaderRow);
    Type(kHighLimitRow, "150");

    const ProfileRecord stored = StoredProfile();
    EXPECT_EQ(stored.sensors[0].casIndex, kNh3);
    EXPECT_EQ(stored.sensors[0].ch, 150.0F);
    EXPECT_FALSE(stored.wrModbus);
    EXPECT_EQ(stored.device.mePeriod, 30);
    EXPECT_EQ(stored.device.brightness, 2);
    // The profile in memory, the per-user store and a saved file must agree; a page saving a copy
    // of its own would drop the other page's half from one of them.
    EXPECT_EQ(settings.profile, stored);
    EXPECT_EQ(LoadProfile(std::filesystem::path(SaveProfileFile())), stored);

    // One value for each page, both different from what was just edited, so that both halves of a
    // loaded file can be recognised.
    ProfileRecord other;
    other.sensors[0].casIndex = kO2;
    other.device.brightness = 5;
    const std::string file = dir.filePath("other.ini").toStdString();
    ASSERT_TRUE(SaveProfile(std::filesystem::path(file), other));
    showDevice(true);
    prompts.fileAnswers.push_back(file);
    device.OnCommand(parameter_controls::kLoadProfile);
    showDevice(false);
    // The cell shows the formula followed by a number in brackets; comparing it with its space
    // keeps a longer formula that begins with O2 from matching.
    EXPECT_EQ(Cell(kAnalyteRow).substr(0, 3), "O2 ");
    // An edit stores the whole profile, so this one would bring back brightness 2 if the sensor
    // page still worked on values from before the load.
    Choose(kPollTypeRow, 0);
    EXPECT_EQ(StoredProfile().device.brightness, 5);
    EXPECT_EQ(StoredProfile().sensors[0].casIndex, kO2);
}

// One combination of the two check boxes that decide which half of the page is written.
struct WriteCase {
    const char* name;
    bool sensorGroup;
    bool channelGroup;
};

// Parameterised cases carry the name they are listed and printed under.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    // Used in the test's name, where gtest accepts letters, digits and underscores only, and no
    // two cases of a suite may share one.
    return info.param.name;
}

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of WriteCase;
// without it a failure would print the struct as raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class SensorWriteTest : public SensorDialogTest, public testing::WithParamInterface<WriteCase> {};

// Writes analyte CO on its 0..3000 range, high limit 2500, maker "Acme", serial 1234, the
// two dates, polling off and upper threshold 1 at 35, in the groups of the case.
TEST_P(SensorWriteTest, WritesExactlyTheCheckedGroups) {
    const WriteCase groups = GetParam();
    // Has to come before the page is opened, because it uses the engine for a write of its own.
    ClearMarkers();
    Open();
    Choose(kAnalyteRow, kCo);
    Type(kHighLimitRow, "2500");
    Type(kManufacturerRow, "Acme");
    Type(kSerialRow, "1234");
    PickDate(kProductionDateRow, QDate(2025, 6, 7));
    PickDate(kCalibrationDateRow, QDate(2025, 6, 8));
    Choose(kEnabledRow, 0);
    Type(kFirstThresholdRow, "35");
    // Both groups start checked, so a click is made only for a group the case leaves out. The
    // edits come first and are the same in all cases; what differs is whether they may be sent.
    if (!groups.sensorGroup) {
        ClickCheckBox(kSensorHeaderRow);
    }
    if (!groups.channelGroup) {
        ClickCheckBox(kChannelHeaderRow);
    }
    SetOption(kSerialIncrement, true);
    // Taken after the edits and right before the write, as the reference for the parts that must
    // stay untouched.
    const RawBlock before = Block();
    const std::string serialBefore = Passport("IS");
    Write();

    const RawBlock after = Block();
    if (groups.sensorGroup) {
        const std::pair<const char*, std::string> passport[] = {
            {"IS", "00001234"}, {"CA", "630-08-0"}, {"UT", "mgm3"},     {"CH", "2500.0"},
            {"CL", "0.0"},      {"IM", "Acme"},     {"DS", "07:06:25"}, {"CD", "08:06:25"},
        };
        for (const auto& [mnemonic, value] : passport) {
            EXPECT_EQ(Passport(mnemonic), value) << mnemonic;
        }
        // The sensor's data is kept twice, as texts in the passport and as binary fields in the
        // instrument's channel block, and one write must update both.
        EXPECT_EQ(after[channel_block::kAnalyte], kCo);
        EXPECT_EQ(after[channel_block::kUnits], 1);
        EXPECT_EQ(std::string(after.begin() + channel_block::kSerial,
                              after.begin() + channel_block::kSerial + 8),
                  "00001234");
        // The year is passed as 55 for 2025, counted from 1970, so this is midnight of 8 June 2025
        // in seconds.
        EXPECT_EQ(LoadLe32(after, channel_block::kCalibrationDate),
                  DateToSeconds(0, 0, 0, 8, 6, 55));
        EXPECT_EQ(LoadLeFloat(after, channel_block::kLowerLimit), 0.0F);
        EXPECT_EQ(LoadLeFloat(after, channel_block::kUpperLimit), 2500.0F);
    } else {
        EXPECT_EQ(Passport("IS"), serialBefore);
        // The sensor's fields lie together from the serial number up to the first threshold and
        // must be byte for byte as before; the analyte byte is compared on its own.
        EXPECT_TRUE(std::equal(before.begin() + channel_block::kSerial,
                               before.begin() + channel_block::kUpperThreshold1,
                               after.begin() + channel_block::kSerial));
        EXPECT_EQ(after[channel_block::kAnalyte], before[channel_block::kAnalyte]);
    }
    if (groups.channelGroup) {
        EXPECT_EQ(after[channel_block::kPolling], 0);
        // Neither autocalibration nor the sensor type was edited: a checked group is written
        // whole, with the page's current values.
        EXPECT_EQ(after[channel_block::kAutoCalibration], 1);
        EXPECT_EQ(after[channel_block::kSensorType], kSensorElchem);
        EXPECT_EQ(LoadLeFloat(after, channel_block::kUpperThreshold1), 35.0F);
        for (const size_t at : {channel_block::kUpperThreshold2, channel_block::kLowerThreshold1,
                                channel_block::kLowerThreshold2}) {
            EXPECT_EQ(LoadLe32(after, at), kAbsentBits) << at;  // CO 0..3000 has no defaults
        }
    } else {
        // The channel's own settings lie in two stretches, from the display units to the marker
        // and from the first threshold to the reserved words. The bytes between belong to the
        // sensor group or to the marker and are checked elsewhere.
        EXPECT_TRUE(std::equal(before.begin() + channel_block::kDisplayUnits,
                               before.begin() + channel_block::kMarker,
                               after.begin() + channel_block::kDisplayUnits));
        EXPECT_TRUE(std::equal(before.begin() + channel_block::kUpperThreshold1,
                               before.begin() + channel_block::kReserved,
                               after.begin() + channel_block::kUpperThreshold1));
    }
    // Expected in every case: even a write of one group sets the marker and fills the reserved
    // words. ClearMarkers zeroed them, so the values found here come from this write.
    EXPECT_EQ(after[channel_block::kMarker], 255);
    for (size_t at = channel_block::kReserved; at < kBlockBytes; at += 4) {
        EXPECT_EQ(LoadLe32(after, at), kAbsentBits) << at;
    }

    // The question before the write is not counted, so exactly one message may report the result.
    ASSERT_EQ(OutcomesSince(0), 1U);
    EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kWriteSucceeded));
    EXPECT_EQ(prompts.messages.back().caption, StringText(StringId::kCaptionWrite));
    // The images are taken while the result message shows, because the read that follows the write
    // may change them.
    const std::vector<int>& images = prompts.imagesAtMessage.at(0);
    for (const int row : {kSerialRow, kProductionDateRow, kCalibrationDateRow, kAnalyteRow,
                          kUnitRow, kHighLimitRow, kLowLimitRow, kManufacturerRow}) {
        EXPECT_EQ(images[static_cast<size_t>(row)], groups.sensorGroup ? 1 : 0) << row;
    }
    EXPECT_EQ(images[kRangeRow], 0);  // the %НКПР factor has no row
    // The rows from polling to the end of the grid belong to the channel group.
    for (int row = kEnabledRow; row < kRowCount; ++row) {
        EXPECT_EQ(images[static_cast<size_t>(row)], groups.channelGroup ? 1 : 0) << row;
    }
    // Only a written serial number moves on.
    EXPECT_EQ(settings.sensorSerial, groups.sensorGroup ? 1235 : 1234);
    EXPECT_EQ(Cell(kSerialRow), groups.sensorGroup ? "00001235" : "00001234");
}

// Makes one test for each case, listed for example as
// Groups/SensorWriteTest.WritesExactlyTheCheckedGroups/SensorOnly.
INSTANTIATE_TEST_SUITE_P(Groups, SensorWriteTest,
                         testing::Values(WriteCase{"SensorOnly", true, false},
                                         WriteCase{"ChannelOnly", false, true},
                                         WriteCase{"Both", true, true}),
                         CaseName<WriteCase>);

TEST_F(SensorDialogTest, RefusedPassportWriteFailsWithoutIncrement) {
    Open();
    ClickCheckBox(kChannelHeaderRow);
    SetOption(kSerialIncrement, true);
    // Changed after the first read, so the page opens normally and the write alone meets the wrong
    // code.
    engine.SetAccessCodes(kTestDeviceCode, "wrong", kTestCalibrationCode);
    const std::string serialBefore = Passport("IS");
    const int counterBefore = settings.sensorSerial;
    Write();
    // The channel block went in with the device code, the passport did not.
    EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kWritePartial));
    EXPECT_EQ(prompts.messages.back().icon, PromptIcon::Error);
    EXPECT_EQ(prompts.imagesAtMessage.back()[kSerialRow], 2);
    EXPECT_EQ(Passport("IS"), serialBefore);
    // The serial number was not accepted by the sensor, so it must stay available for the next
    // attempt even with the increment option on.
    EXPECT_EQ(settings.sensorSerial, counterBefore);
}

TEST_F(SensorDialogTest, UnitsTheAnalyteCannotTakeStopTheWrite) {
    struct Case {
        int unitRow;
        int entry;
        // No value means the unit is accepted and the write goes through.
        std::optional<StringId> message;
    };
    const Case cases[] = {
        {kUnitRow, kPpm, std::nullopt},
        {kUnitRow, kLel, StringId::kUnitsNotSupported},
        {kDisplayUnitRow, kLel, StringId::kDisplayUnitsNotSupported},
    };
    Open();
    Choose(kAnalyteRow, kCo);
    for (const Case& c : cases) {
        Choose(c.unitRow, c.entry);
        const RawBlock before = Block();
        const std::string unitBefore = Passport("UT");
        const size_t shown = prompts.messages.size();
        if (!c.message) {
            Write();
            EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kWriteSucceeded));
            EXPECT_EQ(Passport("UT"), "ppm");
            continue;
        }
        // Clicks directly and checks at once, without processing events: the units are checked
        // before the question is asked and before the engine is given a request, so one error
        // message is all that appears and the engine is still idle.
        page->ControlAs<QAbstractButton>(kWrite)->click();
        ASSERT_EQ(prompts.messages.size(), shown + 1);
        EXPECT_EQ(prompts.messages.back().text, StringText(*c.message));
        EXPECT_EQ(prompts.messages.back().caption, StringText(StringId::kCaptionError));
        EXPECT_EQ(prompts.messages.back().icon, PromptIcon::Error);
        EXPECT_EQ(engine.engineState, EngineState::Idle);
        EXPECT_EQ(Passport("UT"), unitBefore);
        EXPECT_EQ(Block(), before);
        // Restores a unit the analyte can take, so that the next case is stopped by its own row.
        // Without it the display unit case would be stopped by the sensor unit left over from the
        // case before.
        Choose(c.unitRow, kPpm);
    }
}

// A comma would split the name into fields; a pasted line break or another control character
// would end the line and hand the rest to the sensor as a command.
TEST_F(SensorDialogTest, AManufacturerTheSensorCannotKeepStopsTheWrite) {
    Open();
    const std::string before = Passport("IM");
    for (const QString& name : {QString("Ac,me"), QString("Ac\nme"), QString("Ac\x01me")}) {
        // Sets the text in one go, as pasting does; typing it key by key would not bring a line
        // break or control character into the field in the same way.
        EditRow<QLineEdit>(kManufacturerRow, [&name](QLineEdit& edit) { edit.setText(name); });
        const size_t shown = prompts.messages.size();
        page->ControlAs<QAbstractButton>(kWrite)->click();
        // One message beyond the count means that not even the question before a write was asked.
        ASSERT_EQ(prompts.messages.size(), shown + 1) << name.toStdString();
        EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kManufacturerNotSendable));
        EXPECT_EQ(engine.engineState, EngineState::Idle);
        EXPECT_EQ(Passport("IM"), before);
    }
}

TEST_F(SensorDialogTest, ASerialBeyondEightDigitsIsNeverWritten) {
    Open();
    ClickCheckBox(kChannelHeaderRow);
    SetOption(kSerialIncrement, true);
    // The largest number eight digits can hold: it is still written, and the increment then takes
    // the counter to 100000000, nine digits.
    Type(kSerialRow, "99999999");
    Write();
    EXPECT_EQ(Passport("IS"), "99999999");
    EXPECT_EQ(settings.sensorSerial, 100000000);
    EXPECT_EQ(Cell(kSerialRow), "100000000");
    // The ninth digit is shown in the cell rather than cut off, and the write is refused instead
    // of sending a shortened number that another sensor may already have.
    page->ControlAs<QAbstractButton>(kWrite)->click();
    EXPECT_EQ(prompts.messages.back().caption, StringText(StringId::kCaptionError));
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    EXPECT_EQ(Passport("IS"), "99999999");
}

TEST_F(SensorDialogTest, ChannelChangeShowsThatChannelAndRereads) {
    Open();
    Choose(kAnalyteRow, kNh3);
    // Entry 1 of the list is channel 2, as the selected channel of the simulator confirms.
    page->ControlAs<QComboBox>(kChannel)->setCurrentIndex(1);
    WaitRead();
    EXPECT_EQ(sim.bank.SelectedChannel(), 2);
    EXPECT_EQ(Cell(kSerialRow, kReadColumn), Passport("IS", 2));
    // Makes sure the two sensors differ in their serial numbers; if they were equal, the check
    // above would also pass with channel 1's data.
    EXPECT_NE(Cell(kSerialRow, kReadColumn), Passport("IS", 1));
    EXPECT_EQ(Cell(kAnalyteRow), "NO2 (10102-44-0)");  // channel 2 keeps its own values
    const ProfileRecord stored = StoredProfile();
    EXPECT_EQ(stored.sensors[0].casIndex, kNh3);
    EXPECT_EQ(stored.sensors[1].casIndex, 0);
}

// The read running when the channel changes belongs to the old channel: nothing of it is
// shown and nothing can be written until the new channel's read has come in.
TEST_F(SensorDialogTest, ChannelChangeDuringAReadWaitsForTheNewChannel) {
    Open();
    page->ReadParameters();
    // The change has to fall into a running read; were the engine already idle, the test would
    // only repeat the plain channel change.
    ASSERT_NE(engine.engineState, EngineState::Idle);
    page->ControlAs<QComboBox>(kChannel)->setCurrentIndex(1);
    bool oldChannelShown = false;
    bool writableBefore = false;
    // Runs again and again while events are processed and remembers anything wrong it saw on the
    // way, since the final state alone would not show a brief appearance of old data or an enabled
    // write button.
    const auto newChannelRead = [&] {
        const bool shown = Cell(kSerialRow, kReadColumn) == Passport("IS", 2);
        // Open left channel 1's serial number in the read column, so the change of channel must
        // empty the column before the first check, not just replace it later.
        oldChannelShown |= Cell(kSerialRow, kReadColumn) == Passport("IS", 1);
        writableBefore |= !shown && page->Control(kWrite)->isEnabled();
        return shown && ReadTaken() && engine.engineState == EngineState::Idle &&
               page->Control(kRead)->isEnabled();
    };
    EXPECT_TRUE(ProcessEventsUntil(newChannelRead));
    EXPECT_FALSE(oldChannelShown);
    EXPECT_FALSE(writableBefore);
    EXPECT_EQ(sim.bank.SelectedChannel(), 2);
    EXPECT_TRUE(page->Control(kWrite)->isEnabled());
}

TEST_F(SensorDialogTest, LeavingThePageStopsItsReadAndComingBackReadsAgain) {
    Open();
    page->ReadParameters();
    ASSERT_NE(engine.engineState, EngineState::Idle);
    page->setEnabled(false);
    // Checked without processing events: disabling the page has to stop the read before setEnabled
    // returns, so that the engine is free for the next page.
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    EXPECT_FALSE(Grid().sensorDataRead);
    page->setEnabled(true);
    WaitRead();
    EXPECT_EQ(Cell(kSerialRow, kReadColumn), Passport("IS"));
}

TEST_F(SensorDialogTest, ProfileFileThatCannotBeSavedIsReported) {
    Open();
    // Leaves the message of the failed save as the only one counted below.
    prompts.messages.clear();
    // The folder does not exist, so opening the file fails with ENOENT, whose system text is the
    // third line of the expected message.
    prompts.fileAnswers.push_back(dir.filePath("missing/profile.ini").toStdString());
    page->ControlAs<QAbstractButton>(parameter_controls::kSaveProfile)->click();
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages.back().text,
              std::string(StringText(StringId::kFileSaveFailed)) + "\n" +
                  dir.filePath("missing/profile.ini").toStdString() + "\n" + std::strerror(ENOENT));
    EXPECT_EQ(prompts.messages.back().icon, PromptIcon::Error);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/profile.ini")));
}

TEST_F(SensorDialogTest, ProfileFileCarriesTheGridToAnotherSettingsScope) {
    Open();
    // Changes a list choice, a range, a typed number, a channel setting and a check box, so that
    // the file must carry each kind of value.
    Choose(kAnalyteRow, kO2);
    Choose(kRangeRow, 1);
    Type(kLowLimitRow, "1.5");
    Choose(kPollTypeRow, 0);
    ClickCheckBox(kSensorHeaderRow);
    const std::string file = SaveProfileFile();

    // A store and vault in a temporary folder of their own, so nothing can reach the second page
    // except through the file.
    SettingsScope other;
    const std::unique_ptr<SensorDialog> copy = PageElsewhere(other);
    LoadProfileFile(*copy, file);
    ExpectSameGrid(*copy);
    // No threshold was typed: 23.0 is the default for O2 on its second range, so the loading page
    // must have worked it out again from the analyte and range.
    EXPECT_EQ(copy->WriteGrid().ItemText(kFirstThresholdRow, kValueColumn), "23.0");
    other.store.Sync();
    EXPECT_EQ(LoadProfile(static_cast<const ISettingsStore&>(other.store)), settings.profile);
}

// A sensor type, given by name for the sensor and by code for the instrument, with what is
// expected of the poll type row. economyReadAs is the text shown after economy polling has been
// written.
struct PollCase {
    const char* name;
    const char* typeName;
    uint8_t typeCode;
    bool greyed;
    const char* economyReadAs;
};

void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.name;
}

// Puts the type code into the instrument's scenario, to match the type name the sensor itself
// reports.
sim::InstrumentScenario ScenarioOf(const PollCase& c) {
    sim::InstrumentScenario scenario;
    scenario.sensorTypes = {c.typeCode};
    return scenario;
}

class SensorPollTypeTest : public SensorDialogTest, public testing::WithParamInterface<PollCase> {
protected:
    // Both halves come from the same case, so sensor and instrument agree on the type. gtest sets
    // the parameter before it constructs the fixture, so GetParam may be used here.
    SensorPollTypeTest() : SensorDialogTest(ScenarioOf(GetParam()), {GetParam().typeName}) {}
};

// Only heated sensors poll economically: the poll type of the others is greyed and read as
// standard whatever the instrument holds.
TEST_P(SensorPollTypeTest, PollTypeFollowsTheSensorType) {
    const PollCase c = GetParam();
    Open();
    EXPECT_EQ(Grid().OnCellBackground(kPollTypeRow, 1) == kGrey, c.greyed);
    EXPECT_EQ(Grid().OnCellBackground(kPollTypeRow, 3) == kGrey, c.greyed);
    // Leaves the channel group alone to be written; the poll type belongs to it.
    ClickCheckBox(kSensorHeaderRow);
    Choose(kPollTypeRow, 0);
    Write();
    // Entry 0, economy, reaches the block for either sensor type. The difference appears on
    // reading back: the same 0 shows as "экономный" for the heated sensor and as "стандартный" for
    // the other.
    EXPECT_EQ(Block()[channel_block::kPollType], 0);
    EXPECT_EQ(Cell(kPollTypeRow, kReadColumn), c.economyReadAs);
}

INSTANTIATE_TEST_SUITE_P(
    Types, SensorPollTypeTest,
    testing::Values(PollCase{"Electrochemical", "Elchem", kSensorElchem, true, "стандартный"},
                    PollCase{"Heated", "TcatPWR", kSensorTcatPwr, false, "экономный"}),
    CaseName<PollCase>);

// Two sensors over the pseudo-terminal instead of TCP, because the main window's tabs depend on
// the kind of link.
class SensorMainWindowTest : public SensorDialogTest {
protected:
    SensorMainWindowTest() : SensorDialogTest({}, {"Elchem", "Elchem"}, true) {}
};

TEST_F(SensorMainWindowTest, MainWindowRoutesF1AndF2ToThePage) {
    // The settings have to match the link and codes the engine already uses before the main window
    // is built from them.
    settings.linkType = LinkType::Serial;
    settings.comPort = engine.comPort;
    settings.baudRate = engine.baudRate;
    settings.devicePassword = kTestDeviceCode;
    settings.manufacturerPassword = kTestManufacturerCode;
    settings.calibrationPassword = kTestCalibrationCode;
    settings.sensorSerial = 4321;
    settings.SaveSensorSerial();
    SensorDialog* shown = OpenInMainWindow(PageKind::Sensor, 1);  // the serial layout's tab
    ASSERT_NE(shown, nullptr);
    // Looks at the page inside the window. The fixture's own page is not made in this test, so
    // Grid, ReadTaken and WaitRead, which go through it, cannot be used.
    const auto read = [&] {
        return engine.engineState == EngineState::Idle && shown->WriteGrid().sensorDataRead &&
               shown->WriteGrid().channelDataRead;
    };
    ASSERT_TRUE(ProcessEventsUntil(read));

    // Emptied first, so that the serial number found below must come from the read F2 starts.
    shown->WriteGrid().ClearReadColumn();
    PressKey(VK_F2);
    ASSERT_TRUE(ProcessEventsUntil(read));
    EXPECT_EQ(shown->WriteGrid().ItemText(kSerialRow, kReadColumn).toStdString(), Passport("IS"));

    // F1 while a threshold's editor is still open writes the value typed there, and marks
    // the row written for it.
    ParameterListCtrl& grid = shown->WriteGrid();
    // Open normally does this; without it no images would be noted and the check of the
    // threshold's image would find an empty list.
    prompts.grid = &grid;
    grid.EditCell(kFirstThresholdRow, kValueColumn);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, "25");
    // No Return is sent first, so the page itself has to take the open editor's text before it
    // collects the values to write.
    PressKey(VK_F1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return OutcomesSince(0) > 0; }));
    EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kWriteSucceeded));
    EXPECT_EQ(Passport("IS"), "00004321");
    EXPECT_EQ(LoadLeFloat(Block(), channel_block::kUpperThreshold1), 25.0F);
    EXPECT_EQ(prompts.imagesAtMessage.back().at(kFirstThresholdRow), 1);
    window->OnCommand(IDCANCEL);
}

// Before a write the page names what changes against what was read: the sensor's identity
// apart, and a threshold removed or moved away from the alarm apart; declined, nothing is
// sent to the sensor or the instrument.
TEST_F(SensorDialogTest, AWriteAsksFirstAndNamesIdentityAndARemovedThreshold) {
    Open();
    Type(kFirstThresholdRow + 1, "0");  // upper threshold 2 no longer set
    const RawBlock before = Block();
    const std::string serialBefore = Passport("IS");
    // Declines the question; without a scripted answer it would be accepted and the write would
    // run.
    prompts.messageAnswers.push_back(IDCANCEL);
    page->ControlAs<QAbstractButton>(parameter_controls::kWrite)->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(Questions().size(), 1U);
    const std::string question = Questions()[0];
    const std::string identity = std::string(StringText(StringId::kPreviewIdentity)) +
                                 "\n  Канал 1, Серийный номер: " + serialBefore + " → ";
    // Comparing positions checks the order of the sections and also that the heading and the line
    // exist: a text not found gives npos, the largest size_t, which is less than nothing.
    const size_t thresholds = question.find(StringText(StringId::kPreviewThresholds));
    const size_t removed = question.find("\n  Канал 1, Верхний порог 2: 50 → " + NotSet() + "\n");
    EXPECT_NE(question.find(identity), std::string::npos) << question;
    EXPECT_LT(thresholds, removed) << question;
    EXPECT_LT(removed, question.find(StringText(StringId::kPreviewOthers))) << question;
    EXPECT_TRUE(question.ends_with(StringText(StringId::kPreviewQuestion))) << question;
    // Declining is no result to report, so no message follows the question.
    EXPECT_EQ(OutcomesSince(0), 0U);
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    EXPECT_EQ(Block(), before);
    EXPECT_EQ(Passport("IS"), serialBefore);
}

}  // namespace

namespace {

// The page marks the channel's values read that a write would change, as edited and after a
// profile is loaded.
TEST_F(SensorDialogTest, TheRowsAWriteWouldChangeAreMarked) {
    Open();
    Type(kManufacturerRow, "Acme");
    // Picks the entry opposite to what was read, so this row is sure to differ whatever the
    // simulator holds.
    Choose(kEnabledRow, Cell(kEnabledRow, kReadColumn) == "разрешен" ? 0 : 1);  // the other
    // Picks the entry that agrees with what was read: the row is edited, yet a write would change
    // nothing there, so it must stay unmarked.
    Choose(kAutocalibrationRow, Cell(kAutocalibrationRow, kReadColumn) == "включена" ? 1 : 0);
    EXPECT_TRUE(Grid().OnCellBackground(kManufacturerRow, kReadColumn).has_value());
    const std::string file = SaveProfileFile();
    // Loads the profile just saved into the same page, so the marks expected after loading are
    // those the edits called for.
    LoadProfileFile(*page, file);
    const auto marked = [&](int row) {
        return Grid().OnCellBackground(row, kReadColumn).has_value();
    };
    EXPECT_TRUE(marked(kManufacturerRow));
    EXPECT_TRUE(marked(kEnabledRow));
    EXPECT_FALSE(marked(kAutocalibrationRow));
    EXPECT_FALSE(marked(kSerialRow));  // the serial number is no profile value
    EXPECT_FALSE(marked(kSensorHeaderRow));
}

}  // namespace
