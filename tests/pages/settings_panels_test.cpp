// The sensor-type settings panels against the simulated instrument over a pseudo-terminal.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <variant>

#include "pages/sensor_settings/elchem_poly_dialog.h"
#include "pages/sensor_settings/setting_rows.h"
#include "pages/sensor_settings/settings_panel.h"
#include "pages/sensor_settings/settings_panels.h"
#include "pages/sensor_settings/settings_select.h"
#include "platform/tab_control.h"
#include "resources/dialogs/settings_panels_layout.h"
#include "tests/pages/panel_fixture.h"

namespace {

using namespace settings_panels_dialog;

// The sensor of each channel, in this order.
enum Channel {
    // The values index the type list given to sim in the fixture's constructor, so a new channel
    // must go in the same place in both.
    kElchemChannel,
    kOksikChannel,
    kOptoChannel,
    kBridgeChannel,
    kSemiChannel,
    kPowerChannel
};

// Notes, at each engine state message, the new state and whether a button of the panel was
// enabled once the panel had taken the message (the panel registers first).
class StateRecorder : public QObject {
public:
    // Create it after Open, so that the panel is already registered. The callback is kept and run
    // at each message, so what it captures must outlive the recorder.
    StateRecorder(Engine& engine, std::function<bool()> enabled)
        : engine_(engine), enabled_(std::move(enabled)), handle_(window_handles::Add(this)) {
        engine_.Register(handle_, MSG_ENGINE_STATE);
    }
    // The handle leaves the engine before it is removed, so the engine holds no listener whose
    // handle is gone.
    ~StateRecorder() override {
        engine_.Unregister(handle_);
        window_handles::Remove(handle_);
    }

    // The handle is registered for MSG_ENGINE_STATE alone, so a posted message is read as a state
    // without checking its id. The callback runs here, which records the buttons as they were at
    // that message and not as they ended up.
    bool event(QEvent* event) override {
        window_handles::AwaitPosters();
        if (event->type() != PostedMessageEvent::EventType()) {
            return QObject::event(event);
        }
        const auto* posted = static_cast<PostedMessageEvent*>(event);
        seen.emplace_back(EngineStateOf(posted->lParam), enabled_());
        return true;
    }

    // Kept in order of arrival. A test compares the whole list, so a surplus or missing message
    // fails it too.
    std::vector<std::pair<EngineState, bool>> seen;

private:
    Engine& engine_;
    std::function<bool()> enabled_;
    const WindowHandle handle_;
};

// Joins a simulated instrument, an engine and one panel. Tests work the panel's controls, let the
// event loop run the request, then compare what sim.bank holds with what the panel shows.
class SettingsPanelsTest : public testing::Test {
protected:
    SettingsPanelsTest() : sim({}, {"Elchem", "Oksik", "OptoMIP", "TcatBrdg", "Semi", "TcatPWR"}) {
        sim.Attach(engine, true);
        engine.Register(completion.handle, MSG_LINK_STATE);
    }
    // The panel goes first, while the engine and settings it was made with still exist. The engine
    // is then stopped before the completion handle is unregistered.
    ~SettingsPanelsTest() override {
        panel.reset();
        engine.StopCurrent();
        engine.Unregister(completion.handle);
    }

    // The sensor's settings read as the calibration page reads them on choosing a channel;
    // then the panel of kind made, shown and enabled as the page does.
    void Open(int channel, SettingsPanelKind kind) {
        // A failed ASSERT ends Open only, not the test that called it.
        ASSERT_TRUE(engine.ReadSensorSettings(channel));
        // The panel is made after the read has ended, so it starts from the values just read.
        ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
        // In a loop over cases the new panel is built first, and the assignment then destroys the
        // one before. References taken from the old panel end here.
        panel = MakeSettingsPanel(kind, nullptr, engine, settings, calibrationPage.handle);
        panel->show();
        panel->setEnabled(true);
    }

    // The page of the settings: the panel, or the first tab of a tab host.
    DialogWindow& Rows() {
        // Semi is a tab host, and its setting rows are on page 0. Going through Rows lets the
        // helpers use the same control ids for hosted and plain panels.
        if (auto* select = dynamic_cast<IntdlgSelect*>(panel.get())) {
            return select->Page(0);
        }
        return *panel;
    }

    void Choose(int list, int entry) { Rows().ControlAs<QComboBox>(list)->setCurrentIndex(entry); }
    // Sets the text in one step, without key events. The number box test sends keys instead,
    // because there the typing itself is under test.
    void Type(int edit, const QString& text) { Rows().ControlAs<QLineEdit>(edit)->setText(text); }

    // Presses a button of w and waits for the request to end and the button to come back.
    void Press(DialogWindow& w, int button) {
        // The click must move the engine out of Idle before it returns, so Press suits only
        // buttons whose request is accepted. Tests of refused input click the button directly.
        w.ControlAs<QAbstractButton>(button)->click();
        ASSERT_NE(engine.engineState, EngineState::Idle) << button;  // a request started
        // Idle alone is not enough: the engine becomes idle before the panel has taken the notice,
        // and until then the button is still disabled and the value may be old.
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return engine.engineState == EngineState::Idle && w.Control(button)->isEnabled();
        }));
    }
    void Press(int button) { Press(Rows(), button); }

    // Channels count from 0 here and from 1 in the bank, so kElchemChannel, 0, is looked up as 1.
    std::string Stored(int channel, std::string_view mnemonic) {
        return sim.bank.Value(channel + 1, mnemonic);
    }
    std::string Shown(int value) { return Rows().ControlText(value).toStdString(); }

    // The order of these members matters: settings refers into scope, guard to prompts, engine to
    // poster and completion to engine. Destruction runs in reverse, so each goes before what it
    // refers to.
    SettingsScope scope;
    Settings& settings = scope.settings;
    // Collects messages over the whole test, so a test compares the count before and after a
    // click.
    ScriptedPrompts prompts;
    PromptsGuard guard{prompts};
    QtMessagePoster poster;
    SimInstrument sim;
    Engine engine{poster};
    CompletionWindow completion{engine};
    PostedMessages calibrationPage;
    std::unique_ptr<DialogWindow> panel;
};

TEST_F(SettingsPanelsTest, ASettingWrittenOnEachPanelReadsBack) {
    using Input = std::variant<int, QString>;  // a list entry or an edit's text
    struct Case {
        int channel;
        SettingsPanelKind kind;
        SettingRowIds row;
        Input input;
        const char* mnemonic;
        std::string stored;
    };
    // The cases share one instrument, so a stored value carries over to the next case. The three
    // MD rows therefore store 6, 7 and 3, each a change. They also show that list position is not
    // the value: entry 3 stores 3, but entry 4 stores 6. For text, " 8.5\t" loses its blanks and
    // "50" is stored with one decimal as "50.0".
    const Case cases[] = {
        // The electrochemical gain list starts at step 1: "3 - 7 тыс" is 3.
        {kElchemChannel, SettingsPanelKind::Elchem, kGain, 2, "RG", "3"},
        {kElchemChannel, SettingsPanelKind::Elchem, kLoadResistor, 3, "RL", "3"},
        {kElchemChannel, SettingsPanelKind::Elchem, kMode, 4, "MD", "6"},  // "6 - TIA OFF"
        {kElchemChannel, SettingsPanelKind::Elchem, kMode, 5, "MD", "7"},
        {kElchemChannel, SettingsPanelKind::Elchem, kMode, 3, "MD", "3"},
        {kElchemChannel, SettingsPanelKind::Elchem, kSupplyVoltage, QString("2931"), "U0", "2931"},
        {kElchemChannel, SettingsPanelKind::Elchem, kConversionFactor, QString(" 8.5\t"), "KK",
         "8.5"},
        {kOksikChannel, SettingsPanelKind::Oksik, kGain, 4, "RG", "5"},
        {kOksikChannel, SettingsPanelKind::Oksik, kAveraging, 0, "AV", "0"},
        {kOptoChannel, SettingsPanelKind::Opto, kLowerExplosiveLimit, QString("50"), "LE", "50.0"},
        // The bridge's gain list holds the gains themselves: "4" is 4, not its index.
        {kBridgeChannel, SettingsPanelKind::TCatBrdg, kGain, 2, "RG", "4"},
        {kBridgeChannel, SettingsPanelKind::TCatBrdg, kAdcBits, 1, "BR", "14"},
        {kBridgeChannel, SettingsPanelKind::TCatBrdg, kHeaterOnTime, QString("7"), "DC", "7"},
        {kSemiChannel, SettingsPanelKind::Semi, kHeater, 0, "WH", "0"},
        {kSemiChannel, SettingsPanelKind::Semi, kNormalHumidity, QString("65"), "H0", "65"},
        {kSemiChannel, SettingsPanelKind::Semi, kMaxPwm, QString("7000"), "MP", "7000"},
        {kPowerChannel, SettingsPanelKind::TCatpwr, kMaxHeaterTemperature, QString("520"), "MG",
         "520"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mnemonic);
        Open(c.channel, c.kind);
        // The value must differ beforehand, otherwise the comparison after the write would pass
        // with nothing written.
        ASSERT_NE(Stored(c.channel, c.mnemonic), c.stored);
        if (const int* entry = std::get_if<int>(&c.input)) {
            Choose(c.row.input, *entry);
        } else {
            Type(c.row.input, std::get<QString>(c.input));
        }
        Press(c.row.write);
        EXPECT_EQ(Stored(c.channel, c.mnemonic), c.stored);
        // Blanked so that the text compared below can only have come from the read button.
        Rows().SetControlText(c.row.value, {});
        Press(c.row.read);
        EXPECT_EQ(Shown(c.row.value), c.stored);
    }
}

// Every read button brings its value, and every write with the input as it starts is
// taken by the sensor: the value shows what it accepted.
TEST_F(SettingsPanelsTest, TheSensorAnswersEveryRowOfItsPanel) {
    struct Case {
        int channel;
        SettingsPanelKind kind;
        // A view of the panel's own row table, so a row added there is tested here without a
        // change.
        std::span<const SettingRow> rows;
    };
    const Case cases[] = {
        {kElchemChannel, SettingsPanelKind::Elchem, ElchemRows()},
        {kOksikChannel, SettingsPanelKind::Oksik, OksikRows()},
        {kOptoChannel, SettingsPanelKind::Opto, OptoRows()},
        {kBridgeChannel, SettingsPanelKind::TCatBrdg, TCatBrdgRows()},
        {kSemiChannel, SettingsPanelKind::Semi, SemiRows()},
        {kPowerChannel, SettingsPanelKind::TCatpwr, TCatpwrRows()},
    };
    for (const Case& c : cases) {
        Open(c.channel, c.kind);
        for (const SettingRow& row : c.rows) {
            SCOPED_TRACE(row.ids.value);
            for (const int button : {row.ids.read, row.ids.write}) {
                // An id of 0 means that the row has no such button.
                if (button == 0) {
                    continue;
                }
                // A row may show its setting in several labels with consecutive ids, value to
                // value + fields - 1. They are blanked before each press, so text found afterwards
                // was brought by that button.
                for (int field = 0; field < row.fields; ++field) {
                    Rows().SetControlText(row.ids.value + field, {});
                }
                Press(button);
                for (int field = 0; field < row.fields; ++field) {
                    EXPECT_FALSE(Shown(row.ids.value + field).empty()) << button << " " << field;
                }
            }
        }
    }
}

TEST_F(SettingsPanelsTest, ThePanelShowsWhatTheSettingsReadBrought) {
    Open(kPowerChannel, SettingsPanelKind::TCatpwr);
    // No read button was pressed: the value comes from the settings read done in Open.
    EXPECT_EQ(Shown(kMaxPwm.value), Stored(kPowerChannel, "MP"));
    // CP is one setting shown in four labels, so this list needs one text for each of
    // kStabilisationFields.
    const std::string cp[] = {"5", "30", "10", "450"};
    for (int field = 0; field < kStabilisationFields; ++field) {
        EXPECT_EQ(Shown(kStabilisation.value + field), cp[field]) << field;
    }
    // A sensor that answers nothing leaves the value empty.
    sim.Override("@RRMP");
    // Press still completes, as the engine returns to idle without an answer. The value shown
    // since Open must be cleared, not kept.
    Press(kMaxPwm.read);
    EXPECT_EQ(Shown(kMaxPwm.value), "");
}

// Another sensor's settings read replaces every value: what it lacks shows empty.
TEST_F(SettingsPanelsTest, NoValueOfTheSensorBeforeStays) {
    Open(kElchemChannel, SettingsPanelKind::Elchem);
    ASSERT_EQ(Shown(kLoadResistor.value), Stored(kElchemChannel, "RL"));
    // The two gains must differ, or a gain left over from the first sensor would look like the new
    // one.
    ASSERT_NE(Stored(kOksikChannel, "RG"), Stored(kElchemChannel, "RG"));
    // The electrochemical panel stays open while the other channel is read. Calling Open would
    // make a new panel and leave nothing old to replace.
    ASSERT_TRUE(engine.ReadSensorSettings(kOksikChannel));
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return engine.engineState == EngineState::Idle && Rows().Control(kGain.read)->isEnabled();
    }));
    EXPECT_EQ(Shown(kGain.value), Stored(kOksikChannel, "RG"));
    EXPECT_EQ(Shown(kLoadResistor.value), "");
}

TEST_F(SettingsPanelsTest, BridgeBalancingSendsOne) {
    Open(kBridgeChannel, SettingsPanelKind::TCatBrdg);
    // Starting from 0 shows that the 1 below comes from the button. The row has no input to fill
    // in first.
    ASSERT_EQ(Stored(kBridgeChannel, "BB"), "0");
    Press(kBalance.write);
    EXPECT_EQ(Stored(kBridgeChannel, "BB"), "1");
    EXPECT_EQ(Rows().ControlText(kBalance.write), "Балансировать");
}

TEST_F(SettingsPanelsTest, StabilisationRowSendsFourTextsOrNothing) {
    Open(kPowerChannel, SettingsPanelKind::TCatpwr);
    // The four edits go out as one text joined by commas, with the blanks around 9000 dropped:
    // "110,9000,210,2".
    const QString typed[] = {"110", " 9000 ", "210", "2"};
    for (int field = 0; field < kStabilisationFields; ++field) {
        Type(kStabilisation.input + field, typed[field]);
    }
    Press(kStabilisation.write);
    EXPECT_EQ(Stored(kPowerChannel, "CP"), "110,9000,210,2");
    // Any one edit empty or blank: no request starts.
    for (int empty = 0; empty < kStabilisationFields; ++empty) {
        // Each turn blanks a different edit and puts 3 in the others. Had any turn been sent, the
        // stored text compared after the loop would have changed.
        for (int field = 0; field < kStabilisationFields; ++field) {
            Type(kStabilisation.input + field, field == empty ? "  " : "3");
        }
        Rows().ControlAs<QAbstractButton>(kStabilisation.write)->click();
        EXPECT_EQ(engine.engineState, EngineState::Idle) << empty;
    }
    EXPECT_EQ(Stored(kPowerChannel, "CP"), "110,9000,210,2");
}

TEST_F(SettingsPanelsTest, EmptyOrBlankInputSendsNothing) {
    struct Case {
        int channel;
        SettingsPanelKind kind;
        SettingRowIds row;
        QString typed;  // empty with a list: nothing chosen
        const char* mnemonic;
    };
    const Case cases[] = {
        {kElchemChannel, SettingsPanelKind::Elchem, kSupplyVoltage, "   ", "U0"},
        {kElchemChannel, SettingsPanelKind::Elchem, kConversionFactor, "", "KK"},
        {kOptoChannel, SettingsPanelKind::Opto, kLowerExplosiveLimit, " \t ", "LE"},
        {kElchemChannel, SettingsPanelKind::Elchem, kGain, "", "RG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mnemonic);
        Open(c.channel, c.kind);
        const std::string before = Stored(c.channel, c.mnemonic);
        // ControlAs gives null when the control is not a list, which picks the branch. Index -1
        // leaves the list with nothing chosen.
        if (auto* list = Rows().ControlAs<QComboBox>(c.row.input)) {
            list->setCurrentIndex(-1);
        } else {
            Type(c.row.input, c.typed);
        }
        Rows().ControlAs<QAbstractButton>(c.row.write)->click();
        EXPECT_EQ(engine.engineState, EngineState::Idle);
        ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
        EXPECT_EQ(Stored(c.channel, c.mnemonic), before);
    }
}

// A number box keeps whatever is typed. A box of a fraction takes "," as "." and the sensor
// gets the number with a point; a box of a whole number refuses a fraction, and any box a
// text that is no number: the box is marked, a message says what it expects, and nothing
// is sent.
TEST_F(SettingsPanelsTest, NumberBoxesTakeTheFormOfTheirSetting) {
    // The messages are compared word for word, so a change of wording or of an allowed range must
    // be repeated here.
    const std::string number = "Введите число, например 12,5";
    const std::string whole = "Введите целое число, например 15";
    const std::string millivolts = "Допустимо от 0 до 5000";
    const std::string factor = "Допустимо от -1000000000 до 1000000000";
    const std::string oneDecimal = "Допустимо знаков после запятой: 1";
    struct Case {
        int channel;
        SettingsPanelKind kind;
        SettingRowIds row;
        const char* typed;
        const char* mnemonic;
        const char* stored;                     // nullptr: refused
        // Must be set wherever stored is nullptr, since the refusal branch dereferences it.
        const std::string* expected = nullptr;  // the message of a refusal
    };
    // " 2931 " is accepted once trimmed, but " 15.6 " is refused because UL takes whole numbers.
    // "-8.5e1" is refused although it is a number in exponent form. "70000" lies above the limit
    // of 5000, and "1,55" has two decimals where LE allows one.
    const Case cases[] = {
        {kElchemChannel, SettingsPanelKind::Elchem, kZeroVoltage, " 15.6 ", "UL", nullptr, &whole},
        {kElchemChannel, SettingsPanelKind::Elchem, kSupplyVoltage, "-29,3a0", "U0", nullptr,
         &whole},
        {kElchemChannel, SettingsPanelKind::Elchem, kSupplyVoltage, " 2931 ", "U0", "2931"},
        {kElchemChannel, SettingsPanelKind::Elchem, kConversionFactor, "12,5", "KK", "12.5"},
        {kElchemChannel, SettingsPanelKind::Elchem, kConversionFactor, "abc", "KK", nullptr,
         &number},
        {kElchemChannel, SettingsPanelKind::Elchem, kConversionFactor, "-8.5e1", "KK", nullptr,
         &number},
        {kOptoChannel, SettingsPanelKind::Opto, kLowerExplosiveLimit, "7,5", "LE", "7.5"},
        {kOptoChannel, SettingsPanelKind::Opto, kLowerExplosiveLimit, "4,4", "LE", "4.4"},
        // Values outside the setting's quantity are refused with what is allowed.
        {kElchemChannel, SettingsPanelKind::Elchem, kSupplyVoltage, "70000", "U0", nullptr,
         &millivolts},
        {kElchemChannel, SettingsPanelKind::Elchem, kConversionFactor,
         "123456789012345678901234567890123456789012", "KK", nullptr, &factor},
        {kOptoChannel, SettingsPanelKind::Opto, kLowerExplosiveLimit, "1,55", "LE", nullptr,
         &oneDecimal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Open(c.channel, c.kind);
        const std::string before = Stored(c.channel, c.mnemonic);
        auto* edit = Rows().ControlAs<QLineEdit>(c.row.input);
        edit->clear();
        // Sent key by key, so a box that filtered characters while typing would fail the
        // comparison on the next line.
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.typed);
        const size_t messages = prompts.messages.size();
        if (c.stored != nullptr) {
            // An accepted number must change the stored value and bring no message.
            ASSERT_NE(before, c.stored);
            Press(c.row.write);
            EXPECT_EQ(Stored(c.channel, c.mnemonic), c.stored);
            EXPECT_EQ(prompts.messages.size(), messages);
            continue;
        }
        Rows().ControlAs<QAbstractButton>(c.row.write)->click();
        EXPECT_EQ(engine.engineState, EngineState::Idle);
        EXPECT_EQ(Stored(c.channel, c.mnemonic), before);
        ASSERT_EQ(prompts.messages.size(), messages + 1);
        // The same text is expected in the message and in the tooltip of the marked box.
        EXPECT_EQ(prompts.messages.back().text, *c.expected);
        EXPECT_EQ(edit->toolTip().toStdString(), *c.expected);
    }
}

TEST_F(SettingsPanelsTest, ButtonsWaitForTheEndOfAWrite) {
    Open(kElchemChannel, SettingsPanelKind::Elchem);
    // Both buttons must be enabled for true, one that writes and one that reads, in different
    // rows. Rows is looked up at each message, so a panel must exist while the recorder does.
    StateRecorder recorder(engine, [this] {
        return Rows().Control(kGain.write)->isEnabled() &&
               Rows().Control(kAveraging.read)->isEnabled();
    });
    ASSERT_TRUE(Rows().Control(kGain.write)->isEnabled());
    // Entry 0 is gain step 1, hence the "1" expected in RG below.
    Choose(kGain.input, 0);
    Press(kGain.write);
    // The engine is idle before its notice of the end has reached every window.
    ASSERT_TRUE(ProcessEventsUntil([&] { return recorder.seen.size() >= 2; }));
    // Exactly two messages: the buttons are already disabled when the write is announced, and
    // enabled again once Idle is.
    const std::vector<std::pair<EngineState, bool>> expected = {
        {EngineState::WriteInternalSettings, false}, {EngineState::Idle, true}};
    EXPECT_EQ(recorder.seen, expected);
    EXPECT_EQ(Stored(kElchemChannel, "RG"), "1");
    // A disabled panel follows the engine no more, and takes the state again on enable.
    panel->setEnabled(false);
    // Set directly, with no message posted, so the panel can learn of it only by reading the
    // engine's state when it is enabled.
    engine.engineState = EngineState::ReadSensorSettings;
    panel->setEnabled(true);
    EXPECT_FALSE(Rows().Control(kGain.write)->isEnabled());
    // No request is running behind the state set above, so it is put back by hand.
    engine.engineState = EngineState::Idle;
}

// A request the engine refuses leaves the buttons as the engine's state allows them.
TEST_F(SettingsPanelsTest, ARefusedRequestRefreshesTheButtons) {
    Open(kBridgeChannel, SettingsPanelKind::TCatBrdg);
    for (const int button : {kBalance.write, kHeater.read}) {
        // No message goes out, so the buttons are still enabled and can be clicked. The click is
        // then refused, and the panel corrects itself from the engine's state.
        engine.engineState = EngineState::ReadSensorSettings;  // a settings read runs
        ASSERT_TRUE(Rows().Control(button)->isEnabled());
        Rows().ControlAs<QAbstractButton>(button)->click();
        EXPECT_FALSE(Rows().Control(button)->isEnabled()) << button;
        // A button of another row, which shows that the refresh reaches beyond the one clicked.
        EXPECT_FALSE(Rows().Control(kCycleLength.write)->isEnabled()) << button;
        engine.engineState = EngineState::Idle;
        // Disabling and enabling makes the panel take the Idle state, so the next button starts
        // enabled.
        panel->setEnabled(false);
        panel->setEnabled(true);
    }
}

TEST_F(SettingsPanelsTest, TabHostShowsOnePageAtATime) {
    Open(kSemiChannel, SettingsPanelKind::Semi);
    auto& host = dynamic_cast<IntdlgSelect&>(*panel);
    ASSERT_EQ(host.Tabs().Count(), 2);
    EXPECT_EQ(host.Tabs().ItemText(0), "Параметры");
    EXPECT_EQ(host.Tabs().ItemText(1), "Настройка ПИД");
    // Enabled comes first in the pair, visible second. Qt reports both with the parents counted
    // in, so a hidden or disabled host makes its pages false too.
    const auto state = [&](int page) {
        return std::make_pair(host.Page(page).isEnabled(), host.Page(page).isVisible());
    };
    EXPECT_EQ(state(0), std::make_pair(true, true));
    EXPECT_EQ(state(1), std::make_pair(false, false));
    EXPECT_EQ(Shown(kMaxPwm.value), Stored(kSemiChannel, "MP"));
    host.Tabs().SetCurrentIndex(1);
    EXPECT_EQ(state(0), std::make_pair(false, false));
    EXPECT_EQ(state(1), std::make_pair(true, true));
    panel->setEnabled(false);
    EXPECT_EQ(state(0), std::make_pair(false, false));
    EXPECT_EQ(state(1), std::make_pair(false, false));
    host.Tabs().SetCurrentIndex(0);  // a hidden host switches without showing anything
    EXPECT_EQ(state(0), std::make_pair(false, false));
    // Page 0 comes up, not page 1 that was showing before: the tab chosen while disabled takes
    // effect on enable.
    panel->setEnabled(true);
    EXPECT_EQ(state(0), std::make_pair(true, true));
}

TEST_F(SettingsPanelsTest, EveryOtherTypeHasNoSettings) {
    // The channel holds an electrochemical sensor, yet the panel has no settings: the kind passed
    // in decides, not the sensor.
    Open(kElchemChannel, SettingsPanelKind::Empty);
    const auto labels = panel->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), "Настройки отсутствуют");
}

// Adds helpers for the polynomial dialog, which is opened from a button of the panel and reached
// through it.
class PolynomialTest : public SettingsPanelsTest {
protected:
    // The reference is good only while the dialog is open. Disabling the panel closes it, and a
    // new Open replaces the panel, so call this again after either.
    IntdlgElchemPoly& OpenPolynomial() {
        Rows().ControlAs<QAbstractButton>(kPolynomial)->click();
        IntdlgElchemPoly* poly = dynamic_cast<IntdlgPanel&>(Rows()).Polynomial();
        EXPECT_NE(poly, nullptr);
        return *poly;
    }

    // The edits are kCoefficientIdStep apart, so the one for K2 has the id kFirstCoefficientEdit +
    // 2 * kCoefficientIdStep. The texts come back untrimmed, in order from K0 to K4.
    static std::vector<std::string> Edits(const IntdlgElchemPoly& poly) {
        std::vector<std::string> texts;
        for (int k = 0; k < 5; ++k) {
            texts.push_back(
                poly.ControlText(kFirstCoefficientEdit + k * kCoefficientIdStep).toStdString());
        }
        return texts;
    }

    // Texts must hold at least five entries, as the index is not checked.
    static void TypeCoefficients(IntdlgElchemPoly& poly, const std::vector<QString>& texts) {
        for (int k = 0; k < 5; ++k) {
            poly.SetControlText(kFirstCoefficientEdit + k * kCoefficientIdStep,
                                texts[static_cast<size_t>(k)]);
        }
    }

    static QComboBox& Profiles(const IntdlgElchemPoly& poly) {
        return *poly.ControlAs<QComboBox>(kProfiles);
    }
};

TEST_F(PolynomialTest, WithoutProfilesTheEditsHoldTheIdentity) {
    Open(kElchemChannel, SettingsPanelKind::Elchem);
    IntdlgElchemPoly& poly = OpenPolynomial();
    EXPECT_EQ(Edits(poly), (std::vector<std::string>{"1", "0", "0", "0", "0"}));
    EXPECT_EQ(Profiles(poly).count(), 0);
    EXPECT_EQ(poly.windowTitle(), "Параметры полинома термокоррекции");
    // The coefficients the settings read brought.
    EXPECT_EQ(poly.ControlText(kFirstCoefficientValue + 2 * kCoefficientIdStep).toStdString(),
              Stored(kElchemChannel, "K2"));
}

TEST_F(PolynomialTest, ASavedProfileComesBackPerSensorKind) {
    Open(kElchemChannel, SettingsPanelKind::Elchem);
    // A pointer, because the dialog is closed and opened again below and the variable must then
    // follow the new one.
    IntdlgElchemPoly* poly = &OpenPolynomial();
    TypeCoefficients(*poly, {"1.1", "0.002", " -0.00003 ", "0", "0.5"});
    // A name typed and entered is no profile yet, and the dialog stays with what it holds.
    Profiles(*poly).setFocus();
    QTest::keyClicks(Profiles(*poly).lineEdit(), " CO-5 ");
    QTest::keyClick(Profiles(*poly).lineEdit(), Qt::Key_Return);
    ASSERT_EQ(dynamic_cast<IntdlgPanel&>(Rows()).Polynomial(), poly);
    EXPECT_EQ(Profiles(*poly).count(), 0);
    EXPECT_EQ(Edits(*poly)[2], " -0.00003 ");
    poly->ControlAs<QAbstractButton>(kPolySave)->click();
    // Saving trims: the edit held " -0.00003 " with blanks until then, and the name typed as "
    // CO-5 " is listed as "CO-5".
    const std::vector<std::string> saved = {"1.1", "0.002", "-0.00003", "0", "0.5"};
    ASSERT_EQ(Profiles(*poly).count(), 1);
    EXPECT_EQ(Profiles(*poly).currentText(), "CO-5");
    // A blank edit saves nothing.
    poly->SetControlText(kFirstCoefficientEdit, " ");
    // A new name, so a save that went through would add a second profile and raise the count.
    Profiles(*poly).setEditText("other");
    poly->ControlAs<QAbstractButton>(kPolySave)->click();
    EXPECT_EQ(Profiles(*poly).count(), 1);

    // Disabling the panel closes the dialog; the next one finds the profile chosen.
    panel->setEnabled(false);
    panel->setEnabled(true);
    EXPECT_EQ(dynamic_cast<IntdlgPanel&>(Rows()).Polynomial(), nullptr);
    poly = &OpenPolynomial();
    EXPECT_EQ(Profiles(*poly).currentText(), "CO-5");
    EXPECT_EQ(Edits(*poly), saved);

    // It is in the settings store, in the electrochemical list only.
    Settings again(scope.store, scope.vault);
    // A second Settings object over the same store finds the profile only if saving wrote it
    // there, not just to the first object's memory.
    again.LoadLmpProfiles(Settings::kLmpKind);
    std::array<std::string, 5> stored;
    ASSERT_TRUE(again.FindLmpProfile(Settings::kLmpKind, "CO-5", stored));
    EXPECT_EQ(std::vector<std::string>(stored.begin(), stored.end()), saved);
    // The profile was saved for the electrochemical kind, so the list of the Oksik panel is still
    // empty.
    Open(kOksikChannel, SettingsPanelKind::Oksik);
    EXPECT_EQ(Profiles(OpenPolynomial()).count(), 0);
}

TEST_F(PolynomialTest, WrittenCoefficientsReadBack) {
    Open(kOksikChannel, SettingsPanelKind::Oksik);
    IntdlgElchemPoly& poly = OpenPolynomial();
    TypeCoefficients(poly, {"0.9", "0.001", "0", "0", "0"});
    // The button belongs to the dialog, so the dialog is passed to Press in place of the panel's
    // page.
    Press(poly, kPolyWrite);
    EXPECT_EQ(Stored(kOksikChannel, "K0"), "0.9");
    EXPECT_EQ(Stored(kOksikChannel, "K1"), "0.001");
    const int k1 = kFirstCoefficientValue + kCoefficientIdStep;
    // Blanked first, so that 0.001 can only return through the read.
    poly.SetControlText(k1, {});
    Press(poly, kPolyRead);
    EXPECT_EQ(poly.ControlText(k1), "0.001");
    // One empty edit: nothing is written.
    poly.SetControlText(kFirstCoefficientEdit + 4 * kCoefficientIdStep, "");
    // Clicked directly, since Press would demand that a request starts.
    poly.ControlAs<QAbstractButton>(kPolyWrite)->click();
    EXPECT_EQ(engine.engineState, EngineState::Idle);
}

}  // namespace
