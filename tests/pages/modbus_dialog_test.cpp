#include "pages/parameters/modbus_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

#include "app/tarvik_mc_setup_dlg.h"
#include "config/settings.h"
#include "device/engine.h"
#include "device/instrument_clock.h"
#include "device/messages.h"
#include "device/raw_bytes.h"
#include "domain/date_time.h"
#include "pages/parameters/modbus_list_ctrl.h"
#include "pages/parameters/modbus_rd_list_ctrl.h"
#include "platform/hot_key_filter.h"
#include "platform/qt_settings_store.h"
#include "platform/scripted_prompts.h"
#include "platform/window_handles.h"
#include "resources/dialogs/modbus_dialog.h"
#include "resources/string_table.h"
#include "tests/device/sim_instrument.h"
#include "tests/platform/gui_wait.h"

namespace {

using namespace modbus_dialog;

constexpr int kValueColumn = ModbusListCtrl::kWriteColumn;
constexpr int kReadColumn = ModbusListCtrl::kReadColumn;
constexpr int kSerialRow = 1;
constexpr int kVerificationRow = 2;
constexpr int kStandardPeriodRow = 8;
constexpr int kAddressRow = 22;
constexpr int kGroupHeaders[] = {0, 5, 12, 17, 21};

// Ends each write run by completing the engine's request, as the main window does.
class CompletionWindow : public QObject {
public:
    explicit CompletionWindow(Engine& engine)
        : engine_(engine), handle(window_handles::Add(this)) {}
    ~CompletionWindow() override { window_handles::Remove(handle); }

    bool event(QEvent* event) override {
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

// Scripted prompts that also note the write grid's status images when a message shows.
class SnapshotPrompts : public ScriptedPrompts {
public:
    int Message(QWidget* parent, const MessageRequest& request) override {
        if (grid != nullptr) {
            std::vector<int> images;
            for (int row = 0; row < grid->ItemCount(); ++row) {
                images.push_back(grid->CellImage(row, 1));
            }
            imagesAtMessage.push_back(images);
        }
        return ScriptedPrompts::Message(parent, request);
    }

    ModbusListCtrl* grid = nullptr;
    std::vector<std::vector<int>> imagesAtMessage;
};

class ModbusDialogTest : public testing::Test {
protected:
    ModbusDialogTest() {
        sim.Attach(engine, false);
        engine.Register(completion.handle, MSG_LINK_STATE);
    }
    ~ModbusDialogTest() override {
        engine.StopCurrent();
        engine.Unregister(completion.handle);
        page.reset();
    }

    // The page made, initialised and enabled; its first read done.
    void Open() {
        page = std::make_unique<ModbusDialog>(nullptr, settings, engine);
        page->Create();
        prompts.grid = &Grid();
        page->show();
        page->setEnabled(true);
        WaitRead();
    }

    // The read has ended and the page has taken its end (its read button is back).
    void WaitRead() {
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return engine.engineState == kEngineIdle && Grid().deviceDataRead &&
                   page->Control(modbus_dialog::kRead)->isEnabled();
        }));
    }

    ModbusListCtrl& Grid() { return page->WriteGrid(); }

    // Opens a cell's editor, lets the script edit it and ends the edit as Enter does; then
    // waits for the page to take the change.
    template <class Editor>
    void EditRow(int row, const std::function<void(Editor&)>& edit) {
        Grid().EditCell(row, kValueColumn);
        QPointer<Editor> editor = Grid().viewport()->findChild<Editor*>();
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

    void Choose(int row, int entry) {
        EditRow<QComboBox>(row, [entry](QComboBox& combo) { combo.setCurrentIndex(entry); });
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
        const QRect cell = Grid().visualRect(Grid().model()->index(row, 1));
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void SetOption(int id, bool checked) {
        if (page->IsChecked(id) != checked) {
            page->ControlAs<QAbstractButton>(id)->click();
        }
    }

    // Presses "Записать (F1)" and waits for the write's message and the read after it.
    void Write() {
        const size_t shown = prompts.messages.size();
        ASSERT_TRUE(page->Control(kWrite)->isEnabled());
        page->ControlAs<QAbstractButton>(kWrite)->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return prompts.messages.size() > shown; }));
        WaitRead();
    }

    ProfileRecord StoredProfile() {
        store.Sync();
        return LoadProfile(static_cast<const ISettingsStore&>(store));
    }

    QTemporaryDir dir;
    QtSettingsStore store{QtSettingsStore::File{dir.filePath("tarvik-setup.ini")}};
    AccessCodeVault vault{dir.filePath("tarvik-setup.key").toStdString()};
    Settings settings{store, vault};
    SnapshotPrompts prompts;
    PromptsGuard guard{prompts};
    QtMessagePoster poster;
    SimInstrument sim;
    Engine engine{poster};
    CompletionWindow completion{engine};
    std::unique_ptr<ModbusDialog> page;
};

TEST_F(ModbusDialogTest, ReadFillsTheReadColumnAndTheInformationGrid) {
    Open();
    const sim::InstrumentScenario scenario;
    const RawBlock block = sim.registers.DeviceBlock();
    EXPECT_EQ(Grid().ItemText(kSerialRow, kReadColumn).toStdString(), scenario.serialNumber);
    EXPECT_EQ(Grid().ItemText(kVerificationRow, kReadColumn), "01.01.2024");
    EXPECT_EQ(Grid().ItemText(23, kReadColumn).toUInt(), DeviceBlockWord(block, kBaudRateWord));
    EXPECT_EQ(Grid().ItemText(kAddressRow, kReadColumn).toUInt(),
              DeviceBlockWord(block, kUnitAddressWord));
    // The three columns share the grid's width from the start, a third each.
    EXPECT_EQ(Grid().columnWidth(1) + Grid().columnWidth(2) + Grid().columnWidth(3),
              Grid().width() - 2 * Grid().frameWidth());
    EXPECT_GT(Grid().columnWidth(1), Grid().width() / 4);
    ModbusRdListCtrl& info = page->InfoGrid();
    EXPECT_EQ(info.ItemText(1, 2).toStdString(), scenario.versionText);
    EXPECT_EQ(info.ItemText(2, 2), "120");
    EXPECT_EQ(info.ItemText(3, 2), "3000");
    EXPECT_EQ(info.ItemText(4, 2), "40");
    EXPECT_TRUE(info.ItemText(5, 2).startsWith("05.03.24 "));  // the simulated clock's day
}

TEST_F(ModbusDialogTest, EditsAreStoredAtOnceAndCorrected) {
    Open();
    Choose(kStandardPeriodRow, 6);
    Type(kAddressRow, "300");
    Type(kSerialRow, "1234");
    ClickCheckBox(17);
    EXPECT_EQ(Grid().ItemText(kStandardPeriodRow, kValueColumn), "30");
    EXPECT_EQ(Grid().ItemText(kAddressRow, kValueColumn), "247");
    EXPECT_EQ(Grid().ItemText(kSerialRow, kValueColumn), "00001234");
    const ProfileRecord stored = StoredProfile();
    EXPECT_EQ(stored.device.mePeriod, 30);
    EXPECT_EQ(stored.device.modbusAddr, 247);
    EXPECT_FALSE(stored.wrDevScreen);
    EXPECT_EQ(store.ReadInt("DeviceCommon", "Serial", 0), 1234);
    EXPECT_EQ(Grid().OnCellBackground(19, kValueColumn), QColor(200, 200, 200));
    EXPECT_FALSE(Grid().OnCellBackground(8, kValueColumn).has_value());
}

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
    const RawBlock before = sim.registers.DeviceBlock();
    const uint32_t clockBefore = sim.registers.Clock();
    Write();

    EXPECT_EQ(sim.registers.SerialNumber(), "00001234");
    EXPECT_EQ(sim.registers.VerificationDate(), DateToSeconds(0, 0, 0, 7, 6, 55));
    const RawBlock after = sim.registers.DeviceBlock();
    EXPECT_EQ(DeviceBlockWord(after, kBrightnessWord), 2U);
    EXPECT_EQ(DeviceBlockWord(after, kMaintenancePeriodWord), 30U);
    for (const size_t word : {kStandardPeriodWord, kAlertBitsWord, kBaudRateWord, kUnitAddressWord,
                              kChannelCountWord}) {
        EXPECT_EQ(DeviceBlockWord(after, word), DeviceBlockWord(before, word)) << word;
    }
    EXPECT_EQ(sim.registers.Clock(), clockBefore);
    EXPECT_TRUE(sim.registers.ClearedMasks().empty());

    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0].text, StringText(StringId::kWriteSucceeded));
    EXPECT_EQ(prompts.messages[0].caption, StringText(StringId::kCaptionWrite));
    const std::vector<int>& images = prompts.imagesAtMessage.at(0);
    EXPECT_EQ(images[kSerialRow], 1);
    EXPECT_EQ(images[kVerificationRow], 1);
    EXPECT_EQ(images[19], 1);
    EXPECT_EQ(images[kStandardPeriodRow], 0);  // unchecked group stays neutral
    EXPECT_EQ(settings.deviceSerial, 1235);
    EXPECT_EQ(Grid().ItemText(kSerialRow, kValueColumn), "00001235");
    EXPECT_EQ(Grid().ItemText(kSerialRow, kReadColumn), "00001234");
}

TEST_F(ModbusDialogTest, ClockAloneEnablesTheWriteAndSendsOnlyTheClock) {
    Open();
    for (const int header : kGroupHeaders) {
        ClickCheckBox(header);
    }
    SetOption(kSerialIncrement, true);
    SetOption(kClearJournals, false);
    SetOption(kSetClock, false);
    EXPECT_FALSE(page->Control(kWrite)->isEnabled());
    SetOption(kSetClock, true);
    const RawBlock before = sim.registers.DeviceBlock();
    const int serialBefore = settings.deviceSerial;
    Write();

    EXPECT_EQ(sim.registers.DeviceBlock(), before);
    EXPECT_EQ(sim.registers.SerialNumber(), sim::InstrumentScenario{}.serialNumber);
    const int64_t drift = int64_t{sim.registers.Clock()} - ClockFromLocalTime(std::time(nullptr));
    EXPECT_LE(std::abs(drift), 60);
    EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kWriteSucceeded));
    EXPECT_EQ(settings.deviceSerial, serialBefore);  // the serial was not written
}

TEST_F(ModbusDialogTest, RefusedUnlockReportsAFailedWrite) {
    Open();
    engine.devicePassword = "wrong";
    SetOption(kSerialIncrement, true);
    const int serialBefore = settings.deviceSerial;
    Write();
    EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kWriteFailed));
    EXPECT_EQ(prompts.messages.back().icon, PromptIcon::Error);
    EXPECT_EQ(sim.registers.SerialNumber(), sim::InstrumentScenario{}.serialNumber);
    EXPECT_EQ(settings.deviceSerial, serialBefore);
}

TEST_F(ModbusDialogTest, ADateTheInstrumentCannotHoldBlocksTheWrite) {
    Open();
    PickDate(kVerificationRow, QDate(1960, 1, 1));
    page->ControlAs<QAbstractButton>(kWrite)->click();
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_EQ(prompts.messages[0].caption, StringText(StringId::kCaptionError));
    EXPECT_EQ(engine.engineState, kEngineIdle);
    EXPECT_EQ(sim.registers.SerialNumber(), sim::InstrumentScenario{}.serialNumber);
}

TEST_F(ModbusDialogTest, ProfileFileCarriesTheGridToAnotherSettingsScope) {
    Open();
    Choose(kStandardPeriodRow, 3);
    Choose(3, 34);  // 180 days
    ClickCheckBox(12);
    const QString file = dir.filePath("profile.ini");
    prompts.fileAnswers.push_back(file.toStdString());
    page->ControlAs<QAbstractButton>(kSaveProfile)->click();

    QTemporaryDir otherDir;
    QtSettingsStore otherStore{QtSettingsStore::File{otherDir.filePath("tarvik-setup.ini")}};
    AccessCodeVault otherVault{otherDir.filePath("tarvik-setup.key").toStdString()};
    Settings other{otherStore, otherVault};
    ModbusDialog copy(nullptr, other, engine);
    copy.Create();  // made, not enabled: the command comes as the button's would
    const ProfileRecord initial = other.profile;
    prompts.fileAnswers.push_back(dir.filePath("missing.ini").toStdString());
    copy.OnCommand(kLoadProfile);
    EXPECT_EQ(prompts.messages.size(), 1U);  // unreadable: said so, nothing changed
    EXPECT_EQ(other.profile, initial);

    prompts.fileAnswers.push_back(file.toStdString());
    copy.OnCommand(kLoadProfile);
    for (int row = 0; row < Grid().ItemCount(); ++row) {
        EXPECT_EQ(copy.WriteGrid().ItemText(row, kValueColumn), Grid().ItemText(row, kValueColumn))
            << row;
        EXPECT_EQ(copy.WriteGrid().CellImage(row, 1), Grid().CellImage(row, 1)) << row;
    }
    EXPECT_EQ(copy.WriteGrid().ItemText(3, kValueColumn), "6 мес.");
    otherStore.Sync();
    EXPECT_EQ(LoadProfile(static_cast<const ISettingsStore&>(otherStore)), settings.profile);
}

TEST_F(ModbusDialogTest, MainWindowRoutesF1AndF2ToThePage) {
    settings.linkType = 1;
    settings.ipAddress = kLoopback;
    settings.tcpPort = engine.tcpPort;
    settings.unitId = engine.unitId;
    settings.devicePassword = engine.devicePassword;
    settings.clearJournals = false;
    settings.setCurrentTime = true;
    settings.SaveDeviceCommon();
    ModbusDialog* shown = nullptr;
    PageSet pages;
    pages.Set(PageKind::Modbus, [&](QWidget* parent) -> std::unique_ptr<TabPage> {
        auto made = std::make_unique<ModbusDialog>(parent, settings, engine);
        shown = made.get();
        return made;
    });
    CTarvikMcSetupDlg window(settings, engine, pages, {});
    window.Create();
    ASSERT_NE(shown, nullptr);
    window.SelectTab(1);  // the network layout's device tab
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return engine.engineState == kEngineIdle && shown->WriteGrid().deviceDataRead; }));

    shown->WriteGrid().ClearReadColumn();
    window_handles::Post(window.Handle(), MSG_HOTKEY, VK_F2, 0);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return engine.engineState == kEngineIdle && shown->WriteGrid().deviceDataRead; }));
    EXPECT_FALSE(shown->WriteGrid().ItemText(kSerialRow, kReadColumn).isEmpty());

    const uint32_t clockBefore = sim.registers.Clock();
    window_handles::Post(window.Handle(), MSG_HOTKEY, VK_F1, 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !prompts.messages.empty(); }));
    EXPECT_EQ(prompts.messages.back().text, StringText(StringId::kWriteSucceeded));
    EXPECT_NE(sim.registers.Clock(), clockBefore);
    window.OnCommand(IDCANCEL);
}

}  // namespace
