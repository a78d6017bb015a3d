/*
 * Drives the Modbus parameter page through its cells, check boxes, buttons and hot keys against a
 * simulated instrument. A typical test opens the page, lets the first read fill the read column,
 * edits the value column and then writes. The outcome is checked in the simulator's registers, the
 * grid's cells, the recorded prompts and the stored settings. Snapshots of the device block taken
 * before a write show what must stay untouched. Page, engine, simulator and prompts are shared by
 * the steps of a test, so each step builds on the state left by the one before.
 */
#include "pages/parameters/modbus_dialog.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QAbstractButton>
#include <ctime>
#include <fstream>

#include "app/tarvik_mc_setup_dlg.h"
#include "device/instrument_clock.h"
#include "device/raw_bytes.h"
#include "domain/date_time.h"
#include "modbus/register_map.h"
#include "pages/parameters/device_rows.h"
#include "pages/parameters/modbus_list_ctrl.h"
#include "pages/parameters/modbus_rd_list_ctrl.h"
#include "platform/hot_key_filter.h"
#include "platform/window_handles.h"
#include "resources/dialogs/modbus_layout.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"
#include "tests/pages/parameter_page_fixture.h"
#include "tests/platform/gui_wait.h"

namespace {

using namespace modbus_dialog;

// Row numbers are positions in the grid and the group headers take a position too, so the first
// value row is 1, not 0. A row inserted in the grid shifts the later numbers here as well as the
// literal rows, such as 3, 19 and 23, used in the tests.
constexpr int kSerialRow = 1;
constexpr int kVerificationRow = 2;
constexpr int kMaintenanceRow = 3;
constexpr int kLowBatteryRow = 16;
constexpr int kStandardPeriodRow = 8;
constexpr int kAddressRow = 22;
// Each header's check box decides whether the rows below it, up to the next header, are written:
// header 5 covers rows 6 to 11, and header 17 covers 18 to 20.
constexpr int kGroupHeaders[] = {0, 5, 12, 17, 21};

class ModbusDialogTest : public ParameterPageTest<ModbusDialog> {
protected:
    // The same grid flag is polled by the main window test, which combines it with an idle engine.
    bool ReadTaken() override { return Grid().deviceDataRead; }
};

TEST_F(ModbusDialogTest, ReadFillsTheReadColumnAndTheInformationGrid) {
    Open();
    // A default scenario supplies the expected texts, so these checks rely on the fixture's
    // simulator holding the default values too.
    const sim::InstrumentScenario scenario;
    const RawBlock block = sim.registers.DeviceBlock();
    EXPECT_EQ(Grid().ItemText(kSerialRow, kReadColumn).toStdString(), scenario.serialNumber);
    EXPECT_EQ(Grid().ItemText(kVerificationRow, kReadColumn), "01.01.2024");
    // toUInt gives 0 for text that is not a plain number, so a unit added to this cell would fail
    // the comparison.
    EXPECT_EQ(Grid().ItemText(23, kReadColumn).toUInt(), DeviceBlockWord(block, kBaudRateWord));
    EXPECT_EQ(Grid().ItemText(kAddressRow, kReadColumn).toUInt(),
              DeviceBlockWord(block, kUnitAddressWord));
    // The three columns share the grid's width from the start, a third each.
    EXPECT_EQ(Grid().columnWidth(1) + Grid().columnWidth(2) + Grid().columnWidth(3),
              Grid().width() - 2 * Grid().frameWidth());
    // Dividing by three can leave a remainder, so a single column is only held to more than a
    // quarter, while the sum above is exact.
    EXPECT_GT(Grid().columnWidth(1), Grid().width() / 4);
    ModbusRdListCtrl& info = page->InfoGrid();
    EXPECT_EQ(info.ItemText(1, 2).toStdString(), scenario.versionText);
    EXPECT_EQ(info.ItemText(2, 2), "120");
    EXPECT_EQ(info.ItemText(3, 2), "3000");
    EXPECT_EQ(info.ItemText(4, 2), "40");
    EXPECT_TRUE(info.ItemText(5, 2).startsWith("05.03.24 "));  // the simulated clock's day
}

// The two cases lie on either side of the change of unit: 29 days stay days, while 45 days make
// one and a half 30-day months and show as 1.
TEST_F(ModbusDialogTest, MaintenancePeriodReadShowsDaysUpTo29ElseWholeMonths) {
    const std::pair<uint32_t, const char*> cases[] = {{45, "1 мес."}, {29, "29 дн."}};
    for (const auto& [days, text] : cases) {
        // In the first pass there is no page yet, so the value is in the instrument before the
        // opening read. In the second the page exists and has to be kept off the link while the
        // test writes.
        if (page) {
            page->setEnabled(false);  // the page leaves the instrument to this test meanwhile
        }
        DeviceWriteSet set;
        set.writeDeviceBlock = true;
        // Starts from the instrument's present block and replaces one word, so the direct write
        // leaves the other words as they were.
        set.deviceBlock = sim.registers.DeviceBlock();
        // The block is addressed by 32-bit words, so the byte offset is four times the word index.
        StoreLe32(set.deviceBlock, 4 * kMaintenancePeriodWord, days);
        WriteDirectly(set);
        if (page) {
            page->setEnabled(true);
            // Enabling the page makes it read again; without the wait the cell could still show
            // the text of the previous case.
            WaitRead();
        } else {
            Open();
        }
        EXPECT_EQ(Grid().ItemText(3, kReadColumn).toStdString(), text) << days;
    }
}

// An identifier or serial number outside its quantity is refused where it is typed: the
// cell keeps the value before, the row shows it failed and a message names what is allowed.
TEST_F(ModbusDialogTest, EditsAreStoredAtOnceOrRefused) {
    Open();
    // The second argument is the position in the cell's list, not the value: entry 6 stands for
    // 30, as the cell and the stored profile show below.
    Choose(kStandardPeriodRow, 6);
    Type(kAddressRow, "17");
    Type(kSerialRow, "1234");
    // The refused entries follow valid ones on purpose of the later checks: the cells must still
    // show 17 and 00001234, which no default would explain. For the address, 0 is just below the
    // allowed range and 300 is above it.
    for (const auto& [row, typed, refusal] :
         {std::tuple{kAddressRow, "300", "Допустимо от 1 до 247"},
          std::tuple{kAddressRow, "0", "Допустимо от 1 до 247"},
          std::tuple{kSerialRow, "-1", "Допустимо от 0 до 99999999"}}) {
        // Counting afresh for each entry proves that one refusal brings exactly one message.
        const size_t messages = prompts.messages.size();
        Type(row, typed);
        ASSERT_EQ(prompts.messages.size(), messages + 1) << typed;
        EXPECT_EQ(prompts.messages.back().text, refusal);
        EXPECT_EQ(Grid().CellImage(row, ParameterListCtrl::kNameColumn), 2) << typed;
    }
    // Unchecks the display group; this shows below as wrDevScreen being false and as the grey
    // background of row 19, while row 8 in a checked group has no colour of its own.
    ClickCheckBox(17);
    EXPECT_EQ(Grid().ItemText(kStandardPeriodRow, kValueColumn), "30");
    EXPECT_EQ(Grid().ItemText(kAddressRow, kValueColumn), "17");
    // The cell pads the serial to eight digits, but the settings store keeps the plain number
    // 1234.
    EXPECT_EQ(Grid().ItemText(kSerialRow, kValueColumn), "00001234");
    const ProfileRecord stored = StoredProfile();
    EXPECT_EQ(stored.device.mePeriod, 30);
    EXPECT_EQ(stored.device.modbusAddr, 17);
    EXPECT_FALSE(stored.wrDevScreen);
    EXPECT_EQ(store.ReadInt("DeviceCommon", "Serial", 0), 1234);
    EXPECT_EQ(Grid().OnCellBackground(19, kValueColumn), QColor(200, 200, 200));
    EXPECT_FALSE(Grid().OnCellBackground(8, kValueColumn).has_value());
}

// Values no list entry shows (30 % is not among 5..25, 400 days beyond 12 months) survive a
// click into their cell and away, and so does every other cell; the next write sends them.
TEST_F(ModbusDialogTest, LeavingAnEditorWithoutAChoiceChangesNothing) {
    // The odd values must be saved before the page opens, since the page takes its cells from the
    // profile.
    settings.profile.device.lowBattery = 30;
    settings.profile.device.maintenPeriod = 400;
    settings.SaveProfile();
    Open();
    // Gives the write column results that could be lost, so that an editor which resets its row's
    // status on leaving is noticed.
    WriteStatusTable written;
    written.fill(WriteStatus::Written);
    Grid().ShowWriteStatus(written);
    const auto shown = WriteColumn();
    const ProfileRecord before = StoredProfile();
    for (const int row : {kLowBatteryRow, kMaintenanceRow, kStandardPeriodRow, kAddressRow,
                          kSerialRow, kVerificationRow}) {
        OpenAndLeave(row);
    }
    EXPECT_EQ(WriteColumn(), shown);
    // The saved profile and the grid's own copy are compared separately, because a change could
    // reach one without the other.
    EXPECT_EQ(StoredProfile(), before);
    EXPECT_EQ(Grid().profile, before);

    // With the journal clear and the clock switched off, the write is left with the device's
    // values.
    SetOption(kClearJournals, false);
    SetOption(kSetClock, false);
    Write();
    const RawBlock after = sim.registers.DeviceBlock();
    EXPECT_EQ(DeviceBlockWord(after, kLowBatteryWord), 30U);
    EXPECT_EQ(DeviceBlockWord(after, kMaintenancePeriodWord), 400U);
}

// Headers 0 and 17 stay checked, so the serial, verification date, maintenance period and
// brightness go out, while the polling, alarm and link words must not change.
TEST_F(ModbusDialogTest, WriteSendsOnlyCheckedGroupsAndIncrementsTheSerial) {
    Open();
    for (const int header : {5, 12, 21}) {
        ClickCheckBox(header);  // polling, alarm and link groups off
    }
    Type(kSerialRow, "1234");
    PickDate(kVerificationRow, QDate(2025, 6, 7));
    Choose(19, 2);                  // brightness 2 (display group)
    Choose(kStandardPeriodRow, 6);  // polling group, not written
    SetOption(kSerialIncrement, true);
    SetOption(kClearJournals, false);
    SetOption(kSetClock, false);
    // Edits reach the instrument only with the write, so a snapshot taken after them still holds
    // the old words.
    const RawBlock before = sim.registers.DeviceBlock();
    const uint32_t clockBefore = sim.registers.Clock();
    Write();

    EXPECT_EQ(sim.registers.SerialNumber(), "00001234");
    // The year is passed as an offset from 1970, so 2025 becomes 55.
    EXPECT_EQ(sim.registers.VerificationDate(), DateToSeconds(0, 0, 0, 7, 6, 55));
    const RawBlock after = sim.registers.DeviceBlock();
    EXPECT_EQ(DeviceBlockWord(after, kBrightnessWord), 2U);
    // This value was not edited here; it is sent because its group is checked.
    EXPECT_EQ(DeviceBlockWord(after, kMaintenancePeriodWord), 30U);
    for (const size_t word : {kStandardPeriodWord, kAlertBitsWord, kBaudRateWord, kUnitAddressWord,
                              kChannelCountWord}) {
        EXPECT_EQ(DeviceBlockWord(after, word), DeviceBlockWord(before, word)) << word;
    }
    EXPECT_EQ(sim.registers.Clock(), clockBefore);
    EXPECT_TRUE(sim.registers.ClearedMasks().empty());

    ASSERT_EQ(OutcomesSince(0), 1U);
    EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kWriteSucceeded));
    EXPECT_EQ(prompts.messages.back().caption, StringText(StringId::kCaptionWrite));
    // These are the row images recorded when the message appeared, so they do not depend on what
    // the page does to the rows afterwards.
    const std::vector<int>& images = prompts.imagesAtMessage.at(0);
    EXPECT_EQ(images[kSerialRow], 1);
    EXPECT_EQ(images[kVerificationRow], 1);
    EXPECT_EQ(images[19], 1);
    EXPECT_EQ(images[kStandardPeriodRow], 0);  // unchecked group stays neutral
    // The serial moves on after a successful write: 1234 went out and is shown as read, and 1235
    // waits for the next instrument.
    EXPECT_EQ(settings.deviceSerial, 1235);
    EXPECT_EQ(Grid().ItemText(kSerialRow, kValueColumn), "00001235");
    EXPECT_EQ(Grid().ItemText(kSerialRow, kReadColumn), "00001234");
}

TEST_F(ModbusDialogTest, ClockAloneEnablesTheWriteAndSendsOnlyTheClock) {
    Open();
    // A click toggles, so one click on each header turns all five groups off, given that they
    // start checked.
    for (const int header : kGroupHeaders) {
        ClickCheckBox(header);
    }
    // The increment is switched on to show that it has no effect when the serial itself is not
    // sent.
    SetOption(kSerialIncrement, true);
    SetOption(kClearJournals, false);
    SetOption(kSetClock, false);
    // With no group, no clock and no journal clear there is nothing to send, so the button is
    // disabled until the clock option is set.
    EXPECT_FALSE(page->Control(kWrite)->isEnabled());
    SetOption(kSetClock, true);
    const RawBlock before = sim.registers.DeviceBlock();
    const int serialBefore = settings.deviceSerial;
    Write();

    EXPECT_EQ(sim.registers.DeviceBlock(), before);
    EXPECT_EQ(sim.registers.SerialNumber(), sim::InstrumentScenario{}.serialNumber);
    // Widening to a signed 64-bit value first lets an instrument clock slightly behind give a
    // small negative drift instead of wrapping round. The minute allowed covers the time between
    // the write and this check.
    const int64_t drift = int64_t{sim.registers.Clock()} - ClockFromLocalTime(std::time(nullptr));
    EXPECT_LE(std::abs(drift), 60);
    EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kWriteSucceeded));
    EXPECT_EQ(settings.deviceSerial, serialBefore);  // the serial was not written
}

TEST_F(ModbusDialogTest, RefusedUnlockReportsAFailedWrite) {
    Open();
    // The code is replaced after the page has opened, so the read is already done and the refusal
    // falls on the write.
    engine.SetAccessCodes("wrong", kTestManufacturerCode, kTestCalibrationCode);
    SetOption(kSerialIncrement, true);
    const int serialBefore = settings.deviceSerial;
    Write();
    EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kWriteFailed));
    EXPECT_EQ(prompts.messages.back().icon, PromptIcon::Error);
    EXPECT_EQ(sim.registers.SerialNumber(), sim::InstrumentScenario{}.serialNumber);
    EXPECT_EQ(settings.deviceSerial, serialBefore);
}

// The clock is written either way; what failed after it is named, and a lock the instrument
// did not confirm is said to leave it possibly open.
TEST_F(ModbusDialogTest, RefusedClearAndUnconfirmedLockAreReported) {
    // The command register refuses its first write, and the lock that follows still succeeds,
    // leaving the instrument locked. The lock register lets one write pass, the unlock, and
    // refuses the second, the locking, so the instrument stays open.
    const struct {
        uint16_t refused;  // the register whose next write the instrument refuses
        int after;         // writes to it that pass first
        StringId note;
        bool unlocked;
    } cases[] = {
        {reg::kCommand, 0, StringId::kWriteClearRefused, false},
        {reg::kWriteLock, 1, StringId::kWriteLockNotConfirmed, true},  // the unlock passes
    };
    Open();
    // Done once, outside the loop over the cases, because a second round of clicks would check the
    // groups again.
    for (const int header : kGroupHeaders) {
        ClickCheckBox(header);
    }
    SetOption(kSetClock, true);
    SetOption(kClearJournals, true);
    for (const auto& c : cases) {
        sim::Fault refusal = sim::Fault::Of(sim::FaultKind::Exception, 1, 4);
        refusal.firstRegister = c.refused;
        refusal.after = c.after;
        sim.server.Faults().Inject(refusal);
        Write();
        ASSERT_FALSE(prompts.messages.empty()) << c.refused;
        EXPECT_EQ(prompts.messages.back().text,
                  std::string(StringText(StringId::kWriteValuesWritten)) + "\n" +
                      std::string(StringText(c.note)));
        EXPECT_EQ(prompts.messages.back().icon, PromptIcon::Error);
        EXPECT_EQ(sim.registers.Unlocked(), c.unlocked) << c.refused;
    }
}

TEST_F(ModbusDialogTest, ADateTheInstrumentCannotHoldBlocksTheWrite) {
    Open();
    // Counted from 1970 as in the write test above, this year would be -10.
    PickDate(kVerificationRow, QDate(1960, 1, 1));
    page->ControlAs<QAbstractButton>(kWrite)->click();
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0].caption, StringText(StringId::kCaptionError));
    // The engine is still idle right after the click, so no exchange was started.
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    EXPECT_EQ(sim.registers.SerialNumber(), sim::InstrumentScenario{}.serialNumber);
}

// A page that still holds the tool's defaults asks before it writes, says so, and names the
// instrument's identity and the journal clear apart from the other values; declined, nothing
// is sent. Asked again and confirmed, the write sends what it always did.
TEST_F(ModbusDialogTest, AWriteAsksFirstAndNamesIdentityAndTheJournals) {
    Open();
    SetOption(kClearJournals, true);
    SetOption(kSetClock, false);
    const RawBlock before = sim.registers.DeviceBlock();
    // The answer is queued before the click because the question is put while the click is being
    // handled.
    prompts.messageAnswers.push_back(IDCANCEL);
    page->ControlAs<QAbstractButton>(kWrite)->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(Questions().size(), 1U);
    const std::string question = Questions()[0];
    // The row shows the value in the instrument and then the one to be written; the latter is zero
    // because the page still has its default serial.
    const std::string serial =
        "  Серийный номер: " + sim::InstrumentScenario{}.serialNumber + " → 00000000\n";
    const std::string journals = std::string(StringText(StringId::kPreviewClearJournals));
    const std::string others = std::string(StringText(StringId::kPreviewOthers));
    EXPECT_TRUE(question.starts_with(StringText(StringId::kPreviewFromDefaults))) << question;
    // The positions prove the order of the sections. A text that is not found yields npos, the
    // largest size_t, so it fails when it stands on the left of a comparison.
    const size_t identity = question.find(StringText(StringId::kPreviewIdentity));
    EXPECT_LT(identity, question.find(serial)) << question;
    EXPECT_LT(question.find(serial), question.find(journals)) << question;
    EXPECT_LT(question.find(journals), question.find(others)) << question;
    const size_t rate = question.find("  " + std::string(StringText(StringId::kRowLinkRate)));
    EXPECT_LT(rate, question.find(journals)) << question;  // identity too
    EXPECT_EQ(prompts.messages.size(), 1U);                // no outcome: nothing was written
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    EXPECT_EQ(sim.registers.SerialNumber(), sim::InstrumentScenario{}.serialNumber);
    EXPECT_EQ(sim.registers.DeviceBlock(), before);
    EXPECT_TRUE(sim.registers.ClearedMasks().empty());

    // Nothing is edited in between, so the same values are offered again, and the count of two
    // includes the declined question.
    Write();
    EXPECT_EQ(Questions().size(), 2U);
    EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kWriteSucceeded));
    EXPECT_EQ(sim.registers.SerialNumber(), "00000000");
    EXPECT_FALSE(sim.registers.ClearedMasks().empty());
}

TEST_F(ModbusDialogTest, ProfileFileCarriesTheGridToAnotherSettingsScope) {
    Open();
    Choose(kStandardPeriodRow, 3);
    Choose(3, 34);  // 180 days
    // Unchecks the alarm group so that the file has to carry a group's check state as well as
    // values.
    ClickCheckBox(12);
    const std::string file = SaveProfileFile();

    SettingsScope other;
    const std::unique_ptr<ModbusDialog> copy = PageElsewhere(other);
    const ProfileRecord initial = other.settings.profile;
    LoadProfileFile(*copy, dir.filePath("missing.ini").toStdString());
    EXPECT_EQ(prompts.messages.size(), 1U);  // unreadable: said so, nothing changed
    EXPECT_EQ(other.settings.profile, initial);
    // A file with faults loads nothing and names each fault with its line.
    const std::string faulty = dir.filePath("faulty.ini").toStdString();
    std::ofstream(faulty, std::ios::binary) << "[Device]\r\nSleep=abc\r\nSleepy=3\r\n";
    LoadProfileFile(*copy, faulty);
    ASSERT_EQ(prompts.messages.size(), 2U);
    EXPECT_NE(prompts.messages[1].text.find("строка 2, [Device] Sleep=abc"), std::string::npos)
        << prompts.messages[1].text;
    EXPECT_NE(prompts.messages[1].text.find("строка 3, [Device] Sleepy=3"), std::string::npos)
        << prompts.messages[1].text;
    EXPECT_EQ(other.settings.profile, initial);

    LoadProfileFile(*copy, file);
    ExpectSameGrid(*copy);
    EXPECT_EQ(copy->WriteGrid().ItemText(3, kValueColumn), "6 мес.");
    // Sync comes before the store is read back, so the comparison covers what was saved and not
    // just what the page holds.
    other.store.Sync();
    EXPECT_EQ(LoadProfile(static_cast<const ISettingsStore&>(other.store)), settings.profile);
}

// Cloning a setup: written to one instrument and saved as a profile file, edited away,
// then loaded from the file and written to a second instrument, which ends with the same
// configuration words.
TEST_F(ModbusDialogTest, ProfileFileClonesTheSetupToASecondInstrument) {
    Open();
    ClickCheckBox(21);  // the link group stays: both instruments keep their addresses
    Choose(kStandardPeriodRow, 6);
    Choose(19, 2);  // brightness
    Choose(3, 10);  // maintenance period
    SetOption(kSetClock, false);
    SetOption(kClearJournals, false);
    Write();
    const std::string file = SaveProfileFile();
    const RawBlock first = sim.registers.DeviceBlock();
    // Moves the grid away from the saved setup; otherwise the second write could succeed with
    // values merely left over from the first.
    Choose(kStandardPeriodRow, 1);
    Choose(19, 5);

    SimInstrument second;
    const RawBlock secondBefore = second.registers.DeviceBlock();
    // The page is disabled before the link is cut, so it does not use the engine while the
    // instruments are exchanged.
    page->setEnabled(false);
    engine.Disconnect();
    second.Attach(engine, false);
    LoadProfileFile(*page, file);
    page->setEnabled(true);
    WaitRead();
    Write();

    const RawBlock cloned = second.registers.DeviceBlock();
    for (const size_t word : {kStandardPeriodWord, kBrightnessWord, kMaintenancePeriodWord}) {
        // The second instrument must differ at the outset, or equal words after the write would
        // prove nothing.
        EXPECT_NE(DeviceBlockWord(secondBefore, word), DeviceBlockWord(first, word)) << word;
        EXPECT_EQ(DeviceBlockWord(cloned, word), DeviceBlockWord(first, word)) << word;
    }
    // The second simulator is local and is destroyed when this test body ends, while the page and
    // engine belong to the fixture. Both have to let go of it first.
    page->setEnabled(false);
    engine.Disconnect();
}

TEST_F(ModbusDialogTest, MainWindowRoutesF1AndF2ToThePage) {
    // Copies the fixture's connection into the settings before the window opens, so the page shown
    // there reaches the same simulated instrument.
    settings.linkType = LinkType::Network;
    settings.ipAddress = kLoopback;
    settings.tcpPort = engine.tcpPort;
    settings.unitId = engine.unitId;
    settings.devicePassword = engine.DeviceCode();
    settings.clearJournals = false;
    settings.setCurrentTime = true;
    settings.deviceSerialIncrement = true;
    settings.SaveDeviceCommon();
    ModbusDialog* shown = OpenInMainWindow(PageKind::Modbus, 1);  // the network layout's tab
    ASSERT_NE(shown, nullptr);
    // Both conditions are needed: an idle engine alone could also mean that the read has not
    // begun.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return engine.engineState == EngineState::Idle && shown->WriteGrid().deviceDataRead;
    }));

    // Empties the column so that the serial found later must come from the read started by F2.
    shown->WriteGrid().ClearReadColumn();
    PressKey(VK_F2);
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return engine.engineState == EngineState::Idle && shown->WriteGrid().deviceDataRead;
    }));
    EXPECT_FALSE(shown->WriteGrid().ItemText(kSerialRow, kReadColumn).isEmpty());

    // F1 while the serial's editor is still open writes what was typed there, and the next
    // serial follows the one that went out.
    const uint32_t clockBefore = sim.registers.Clock();
    ParameterListCtrl& grid = shown->WriteGrid();
    grid.EditCell(kSerialRow, kValueColumn);
    // Qt item views create cell editors as children of the viewport, so the search starts there.
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The editor opens with the present serial, and keys typed without clearing would be added to
    // it.
    editor->clear();
    QTest::keyClicks(editor, "55555555");
    PressKey(VK_F1);
    ASSERT_TRUE(ProcessEventsUntil([&] { return OutcomesSince(0) > 0; }));
    EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kWriteSucceeded));
    EXPECT_NE(sim.registers.Clock(), clockBefore);
    EXPECT_EQ(sim.registers.SerialNumber(), "55555555");
    // The next serial is checked once the engine is idle again, not as soon as the message
    // appears.
    ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
    EXPECT_EQ(grid.ItemText(kSerialRow, kValueColumn), "55555556");
    EXPECT_EQ(settings.deviceSerial, 55555556);
    window->OnCommand(IDCANCEL);
}

}  // namespace

namespace {

// The page marks each value read that a write would change, as edited and after a profile
// is loaded: exactly the rows whose value to write and value read differ.
TEST_F(ModbusDialogTest, TheRowsAWriteWouldChangeAreMarked) {
    Open();
    Choose(kStandardPeriodRow, 6);  // 30 s, where the instrument polls every 10 s
    EXPECT_TRUE(Grid().OnCellBackground(kStandardPeriodRow, kReadColumn).has_value());
    const std::string file = SaveProfileFile();
    // Loading the page's own file back leaves the values equal but replaces the profile, so the
    // marks have to survive the reload.
    LoadProfileFile(*page, file);
    int marked = 0;
    for (int row = 0; row < device_rows::kRowCount; ++row) {
        // Rows with other editors count as not differing, so they must carry no mark even if their
        // two cells disagree.
        const auto editor = device_rows::RowAt(row).editor;
        const bool differs =
            (editor == device_rows::Editor::List || editor == device_rows::Editor::Address) &&
            Grid().ItemText(row, kValueColumn) != Grid().ItemText(row, kReadColumn);
        EXPECT_EQ(Grid().OnCellBackground(row, kReadColumn).has_value(), differs) << row;
        marked += differs ? 1 : 0;
    }
    EXPECT_TRUE(Grid().OnCellBackground(kStandardPeriodRow, kReadColumn).has_value());
    // The bounds keep the loop from passing on a trivial grid: at least two rows must be marked
    // and at least eleven must not.
    EXPECT_GT(marked, 1);
    EXPECT_LT(marked, device_rows::kRowCount - 10);
}

}  // namespace
