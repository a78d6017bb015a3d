/*
 * Runs the measurement page against a simulated instrument and checks what its tables and graphs
 * show. A test pins register values or injects faults in the simulator, the engine polls them, and
 * the page updates as events are processed. Results therefore arrive late, and the tests wait for
 * them with ProcessEventsUntil before comparing. The fixture owns the simulator, the engine and
 * the page; Open brings the page up, and disabling it or tearing down the fixture stops the poll.
 */
#include "pages/measurement/measurement_dialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QScreen>
#include <bit>

#include "device/raw_bytes.h"
#include "pages/measurement/measurement_envir_list_ctrl.h"
#include "pages/measurement/measurement_graphs_wnd.h"
#include "pages/measurement/measurement_list_ctrl.h"
#include "tests/pages/parameter_page_fixture.h"

namespace {

using Column = MeasurementListCtrl;

// Both shades are compared exactly, with the model's background role and, for red, with a pixel
// taken from the screen.
const QColor kRed(255, 200, 200);
const QColor kGrey(200, 200, 200);

// Lets the channel table give readings as raw register patterns, so the absent mark and a NaN can
// stand beside ordinary numbers.
uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

// Builds the scenario in one expression, so that the fixture can pass it to the simulator in its
// initializer list.
sim::InstrumentScenario WithChannels(size_t count) {
    sim::InstrumentScenario scenario;
    scenario.channels = count;
    return scenario;
}

// Returns nullopt when the model supplies no colour, which keeps an unshaded cell distinct from
// one given a colour such as white.
std::optional<QColor> Background(const GridListCtrl& grid, int row, int column) {
    const QVariant colour =
        grid.model()->data(grid.model()->index(row, column), Qt::BackgroundRole);
    return colour.isValid() ? std::optional(colour.value<QColor>()) : std::nullopt;
}

// The colour on screen near the right end of a cell (its text starts at the left), as last
// painted.
QColor PaintedColour(const GridListCtrl& grid, int row, int column) {
    QWidget* top = grid.window();
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    // The cell rectangle is relative to the viewport, while the grab covers the whole top-level
    // window, so the point has to be mapped before the pixel is read.
    const QPoint at = grid.viewport()->mapTo(top, QPoint(cell.right() - 3, cell.center().y()));
    return top->screen()->grabWindow(top->winId()).toImage().pixelColor(at);
}

// A cell for which the model supplies no font counts as not bold.
bool Bold(const GridListCtrl& grid, int row, int column) {
    const QVariant font = grid.model()->data(grid.model()->index(row, column), Qt::FontRole);
    return font.isValid() && font.value<QFont>().bold();
}

// The measurement page over an eight-channel simulated instrument.
class MeasurementDialogTest : public testing::Test {
protected:
    MeasurementDialogTest() : sim(WithChannels(8), std::vector<std::string>(8, "Elchem")) {
        sim.Attach(engine, false);
        engine.Register(completion.handle, MSG_LINK_STATE);
    }
    ~MeasurementDialogTest() override {
        // The poll is stopped first, so it no longer runs while its listener is unregistered and
        // the page destroyed. All this happens while the engine and simulator members still exist.
        engine.StopCurrent();
        engine.Unregister(completion.handle);
        page.reset();
    }

    void Open() {
        page = std::make_unique<MeasurementDialog>(nullptr, scope.settings, engine);
        page->Create();
        page->show();
        // setEnabled(true) is the switch that starts the poll, and setEnabled(false) stops it, so
        // it comes after the page has been created.
        page->setEnabled(true);
    }

    MeasurementListCtrl& Channels() { return page->ChannelGrid(); }
    MeasurementEnvirListCtrl& Environment() { return page->EnvironmentGrid(); }
    MeasurementGraphsWnd& Graphs() { return page->Graphs(); }

    std::string Cell(const GridListCtrl& grid, int row, int column) {
        return grid.ItemText(row, column).toStdString();
    }

    // Writes the channel count into the device block while the poll stands aside.
    void WriteChannelCount(uint32_t count) {
        DeviceWriteSet set;
        set.writeDeviceBlock = true;
        // Starting from the block the simulator holds now means that only the count word changes
        // in the write.
        set.deviceBlock = sim.registers.DeviceBlock();
        StoreLe32(set.deviceBlock, 4 * kChannelCountWord, count);
        ASSERT_TRUE(engine.WriteDevice(set));
        // Waiting for Idle lets the caller restart the poll with the write already finished. A
        // failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
    }

    // Declaration order matters: the engine is built on the poster, and the completion window and
    // page on the engine. Destruction runs in reverse, so each goes before what it uses.
    SettingsScope scope;
    ScriptedPrompts prompts;
    PromptsGuard guard{prompts};
    QtMessagePoster poster;
    SimInstrument sim;
    Engine engine{poster};
    CompletionWindow completion{engine};
    std::unique_ptr<MeasurementDialog> page;
};

TEST_F(MeasurementDialogTest, ChannelRowsShowReadingStateAndShade) {
    namespace cs = channel_status;
    // Each entry is pinned to the channel with its own index; the eighth channel is left as the
    // simulator has it. Readings show three significant digits: 12.345 becomes 12.3, 60 becomes
    // 60.0 and 0.5 becomes 0.500. A trend is expected exactly where a reading is shown, so a
    // channel that is off gets none even though its register holds 7.
    const struct {
        uint8_t status;
        uint32_t bits;
        const char* reading;
        const char* state;
        std::optional<QColor> shade;
        bool trend;
    } rows[] = {
        {0, Bits(12.345f), "12.3 мг/м3", "", std::nullopt, true},
        {cs::kThresholdExceeded | cs::kThreshold2, Bits(60), "60.0 мг/м3", "превышен порог 2", kRed,
         true},
        {cs::kFaulty, kAbsentBits, "", "датчик неисправен", kRed, false},
        {cs::kOff, Bits(7), "", "канал отключен", kGrey, false},  // a reading, but switched off
        {0, kAbsentBits, "", "", std::nullopt, false},
        {cs::kThresholdExceeded | cs::kLowerThreshold, Bits(0.5f), "0.500 мг/м3",
         "превышен порог 1 (вниз)", kRed, true},
        {0, 0x7FC00001, "", "", std::nullopt, false},  // no number either
    };
    for (size_t channel = 0; channel < std::size(rows); ++channel) {
        sim.registers.PinChannel(channel, rows[channel].status, rows[channel].bits);
    }
    Open();
    // Rows alone are not enough to go on: a late reading and the first graph point must also have
    // arrived, or the loop below could compare half-filled cells.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return Channels().ItemCount() == 8 && Cell(Channels(), 5, Column::kReadingColumn) != "" &&
               Graphs().Graph(0).Scale(0).hasData;
    }));
    for (int row = 0; row < static_cast<int>(std::size(rows)); ++row) {
        const auto& expected = rows[row];
        EXPECT_EQ(Cell(Channels(), row, Column::kNumberColumn), std::to_string(row + 1));
        EXPECT_EQ(Cell(Channels(), row, Column::kReadingColumn), expected.reading) << row;
        EXPECT_EQ(Cell(Channels(), row, Column::kStateColumn), expected.state) << row;
        // The shade covers the whole row, so every column from the number to the state is checked.
        for (int column = Column::kNumberColumn; column <= Column::kStateColumn; ++column) {
            EXPECT_EQ(Background(Channels(), row, column), expected.shade) << row;
        }
        EXPECT_EQ(Graphs().Graph(static_cast<size_t>(row)).Scale(0).hasData, expected.trend) << row;
    }
    // Analyte names come from the simulated channel configuration, not from the rows pinned above.
    EXPECT_EQ(Cell(Channels(), 0, Column::kAnalyteColumn), "NO");
    EXPECT_EQ(Cell(Channels(), 1, Column::kAnalyteColumn), "NH3");
    EXPECT_TRUE(Bold(Channels(), 0, Column::kReadingColumn));
    EXPECT_FALSE(Bold(Channels(), 0, Column::kStateColumn));
    // The legend puts the one-based channel number before the name and units, so graph 0 is
    // channel 1.
    EXPECT_EQ(Graphs().Graph(0).Scale(0).legend, "Канал 1: NO, мг/м3");
    EXPECT_TRUE(Graphs().Graph(0).grey);
    EXPECT_EQ(Graphs().Graph(3).nameText, "");           // switched off: no name, no trend
    EXPECT_EQ(Graphs().Graph(4).nameText, "He, мг/м3");  // named, without a trend
}

TEST_F(MeasurementDialogTest, EnvironmentRowsShowChamberAndBattery) {
    using Cells = std::array<const char*, kEnvironmentRows>;
    const float absent = std::bit_cast<float>(kAbsentBits);
    // The last two fields are tenths of a degree: 231 shows as 23.1 and -99 as -9.90, while -100
    // and -101 leave the cell empty. The battery limits are tried from both sides: 10% with 2899
    // mV reddens rows 4 and 5, 11% with 2900 mV neither. State 5 replaces the charge text and
    // blanks the voltage, yet both cells are red; state 3 reddens only its own cell.
    const struct {
        sim::EnvironmentReading reading;
        Cells cells;
        std::vector<int> red;
    } cases[] = {
        {{21.5f, 45.3f, 0, 10, 2899, -100, -99},
         {"", "21.5 град.C", "45.3%", "", "заряд 10%", "2899 мВ", "", "-9.90 град.C"},
         {4, 5}},
        {{absent, 45.3f, 0, 11, 2900, 231, -101},
         {"", "", "45.3%", "", "заряд 11%", "2900 мВ", "23.1 град.C", ""},
         {}},
        {{21.5f, absent, 5, 0, 0, 231, 231},
         {"", "21.5 град.C", "", "", "отсутствует", "", "", ""},
         {4, 5}},
        {{21.5f, 45.3f, 3, 50, 3700, -5, 231},
         {"", "21.5 град.C", "45.3%", "", "низкая температура!", "3700 мВ", "-0.500 град.C",
          "23.1 град.C"},
         {4}},
        {{21.5f, 45.3f, 9, 50, 3700, 231, 231},  // an unknown state
         {"", "21.5 град.C", "45.3%", "", "", "3700 мВ", "23.1 град.C", "23.1 град.C"},
         {}},
    };
    Open();
    for (const auto& c : cases) {
        sim.registers.PinEnvironment(c.reading);
        // The previous case stays on screen until the next poll, so the wait ends only when every
        // value cell matches. On a timeout the result is merely recorded, and the remaining cases
        // still run.
        const bool shown = ProcessEventsUntil([&] {
            for (int row = 0; row < static_cast<int>(kEnvironmentRows); ++row) {
                if (Cell(Environment(), row, MeasurementEnvirListCtrl::kValueColumn) !=
                    c.cells[row]) {
                    return false;
                }
            }
            return true;
        });
        // The battery text differs in every case, so it identifies the one that failed.
        EXPECT_TRUE(shown) << c.cells[4];
        for (int row = 0; row < static_cast<int>(kEnvironmentRows); ++row) {
            const bool red = std::ranges::find(c.red, row) != c.red.end();
            EXPECT_EQ(Background(Environment(), row, MeasurementEnvirListCtrl::kValueColumn),
                      red ? std::optional(kRed) : std::nullopt)
                << c.cells[4] << " row " << row;
        }
    }
    EXPECT_EQ(Cell(Environment(), 3, MeasurementEnvirListCtrl::kNameColumn), "Аккумулятор");
    // Rows 0 and 3 are group headings: their names are bold and their value cells stay empty in
    // every case above.
    EXPECT_TRUE(Bold(Environment(), 0, MeasurementEnvirListCtrl::kNameColumn));
    EXPECT_TRUE(Bold(Environment(), 3, MeasurementEnvirListCtrl::kNameColumn));
    EXPECT_FALSE(Bold(Environment(), 1, MeasurementEnvirListCtrl::kNameColumn));
}

TEST_F(MeasurementDialogTest, ChannelCountChangesRebuildRowsAndGraphs) {
    Open();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Channels().ItemCount() == 8; }));
    // The count shrinks from eight to five and three, then grows again, so graph windows must both
    // go and come back. Writing 9 checks that no more than eight channels are shown.
    const std::pair<uint32_t, int> counts[] = {{5, 5}, {3, 3}, {9, 8}};
    for (const auto& [count, shown] : counts) {
        WriteChannelCount(count);
        page->OnKey(VK_F2);  // the poll starts again and reads the new configuration
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return Channels().ItemCount() == shown &&
                   Graphs().LaidOutChannels() == static_cast<size_t>(shown);
        })) << count;
        const QRect client = Graphs().contentsRect();
        // Up to four graphs share one row; more than four use two rows of four columns. With five,
        // graph 4 starts the second row at column 0.
        const int columns = shown <= 4 ? shown : 4;
        const int rows = shown <= 4 ? 1 : 2;
        for (int graph = 0; graph < static_cast<int>(MeasurementGraphsWnd::kGraphs); ++graph) {
            const GraphWnd& cell = Graphs().Graph(static_cast<size_t>(graph));
            // A graph left over from a larger count must be gone. Stopping here on a mismatch also
            // keeps the code below from using a window that does not exist.
            ASSERT_EQ(cell.Exists(), graph < shown) << count << " graph " << graph;
            if (graph < shown) {
                // Integer division drops the remainder: at a width of 1000 with three columns, the
                // graphs start at 0, 333 and 666, and the last one has to take the spare pixel.
                const QPoint corner(client.left() + graph % columns * (client.width() / columns),
                                    client.top() + graph / columns * (client.height() / rows));
                EXPECT_EQ(cell.Window()->geometry().topLeft(), corner) << count << " " << graph;
            }
        }
        // The last column reaches the right edge.
        EXPECT_EQ(Graphs().Graph(static_cast<size_t>(columns - 1)).Window()->geometry().right(),
                  client.right());
    }
}

TEST_F(MeasurementDialogTest, LinkProblemsEmptyTheTablesAndSayWhy) {
    // Without a battery its state and voltage cells are red, the voltage without a text.
    const float absent = std::bit_cast<float>(kAbsentBits);
    sim.registers.PinEnvironment({21.5f, absent, 5, 0, 0, 231, 231});
    // The first answers come late: the table says it is reading meanwhile.
    sim.server.Faults().Inject(sim::Fault::Of(sim::FaultKind::Delay, 5, 100));
    Open();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return Channels().EmptyText() == "Производится чтение..."; }));
    EXPECT_EQ(Channels().ItemCount(), 0);
    using Envir = MeasurementEnvirListCtrl;
    // Waiting for red on the screen, not just in the model, makes the later repaint check
    // meaningful: the cell has really been painted red before the link fails.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return Channels().ItemCount() == 8 && Graphs().Graph(0).Scale(0).hasData &&
               PaintedColour(Environment(), 5, Envir::kValueColumn) == kRed;
    }));
    EXPECT_EQ(Cell(Environment(), 5, Envir::kValueColumn), "");
    sim.server.Faults().Inject({.kind = sim::FaultKind::NoAnswer});
    ASSERT_TRUE(ProcessEventsUntil([&] { return Channels().ItemCount() == 0; }));
    EXPECT_EQ(Channels().EmptyText(), "Ошибка обмена! Прибор не подключен или не отвечает.");
    EXPECT_EQ(Cell(Environment(), 1, Envir::kValueColumn), "");
    EXPECT_EQ(Cell(Environment(), 4, Envir::kValueColumn), "");
    EXPECT_FALSE(Background(Environment(), 5, Envir::kValueColumn));
    // The voltage cell kept its empty text; it is painted like a cell that was never red all
    // the same.
    const auto painted = [&](int row) {
        return PaintedColour(Environment(), row, Envir::kValueColumn);
    };
    // Comparing with the painted cell of row 1 avoids naming the default background colour. The
    // model has already dropped the red, so this shows that the screen followed.
    EXPECT_TRUE(ProcessEventsUntil([&] { return painted(5) == painted(1); }))
        << painted(5).name().toStdString();
    EXPECT_FALSE(Graphs().Graph(0).Scale(0).hasData);
    EXPECT_EQ(Graphs().Graph(0).nameText, "");
    sim.server.Faults().Clear();
    // The engine has to be at rest before its link settings are changed directly below.
    ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));

    const struct {
        int comPort;
        const char* text;
    } cases[] = {
        {0, "В настройках приложения не задан порт обмена!"},
        {1, "Нет доступа к порту обмена! Порт отсутствует или занят другим приложением."},
    };
    // Whatever port number is asked for, the path does not exist, so port 1 fails to open on any
    // machine. Port 0 has its own message, for a port that was not configured.
    engine.Channel().SetPortResolver([](int) { return std::string("/nonexistent/tty"); });
    for (const auto& c : cases) {
        engine.linkType = LinkType::Serial;
        engine.comPort = c.comPort;
        // The key restarts the poll, which picks up the link settings just changed.
        page->OnKey(VK_F2);
        EXPECT_TRUE(ProcessEventsUntil([&] { return Channels().EmptyText() == c.text; }))
            << c.comPort;
        EXPECT_EQ(Channels().ItemCount(), 0);
    }
}

TEST_F(MeasurementDialogTest, LeavingThePageStopsThePollAndComingBackStartsIt) {
    Open();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Channels().ItemCount() == 8; }));
    page->setEnabled(false);
    // Stopped before the page let go: the poll's thread has ended, so no point can follow.
    EXPECT_FALSE(engine.WorkerRunning());
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    // A deliberate stop is not a link error: the state returns to Ready, although the table is
    // emptied.
    EXPECT_EQ(engine.LinkStateNow(), Ready);
    EXPECT_EQ(Channels().ItemCount(), 0);
    // What the poll posted before it ended starts nothing again.
    std::vector<SensorCalibrationLoopMeasurementsPoint> before;
    std::vector<SensorCalibrationLoopMeasurementsPoint> after;
    engine.CopyLoopMeasurements(kMaxLoopPoints, before);
    // Delivers whatever the ended poll left in the queue. A handler that answered by starting the
    // poll again, or by adding a point, would show in the checks that follow.
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine.WorkerRunning());
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    engine.CopyLoopMeasurements(kMaxLoopPoints, after);
    EXPECT_EQ(after.size(), before.size());

    page->setEnabled(true);
    // No events are processed in between, so the request must have been made within setEnabled
    // itself.
    EXPECT_EQ(engine.engineState, RequestInfo(EngineRequest::StartMeasurements).state);
    EXPECT_TRUE(ProcessEventsUntil([&] { return Channels().ItemCount() == 8; }));
}

// Both layouts open on the measurement page, which polls at once.
TEST_F(MeasurementDialogTest, MainWindowOpensOnTheMeasurementPage) {
    for (const LinkType linkType : {LinkType::Serial, LinkType::Network}) {
        // Each pass gets its own settings, so nothing chosen for the serial link carries over to
        // the network one.
        SettingsScope windowScope;
        Settings& settings = windowScope.settings;
        settings.linkType = linkType;
        settings.comPort = 1;
        settings.baudRate = 115200;
        settings.ipAddress = kLoopback;
        settings.tcpPort = sim.tcp->Port();
        settings.unitId = sim.registers.Unit();
        // The network pass reaches the simulator through the loopback address and port set above;
        // the serial pass has to have it served separately.
        if (linkType == LinkType::Serial) {
            sim.Serve(engine, true);
        }
        engine.engineState = EngineState::Off;  // as at start-up: the window brings the engine up
        MeasurementDialog* shown = nullptr;
        PageSet pages;
        // The factory hands ownership on and keeps only a raw pointer, which is good for as long
        // as the window keeps the page.
        pages.Set(PageKind::Measurement, [&](QWidget* parent) -> std::unique_ptr<TabPage> {
            auto made = std::make_unique<MeasurementDialog>(parent, settings, engine);
            shown = made.get();
            return made;
        });
        CTarvikMcSetupDlg window(settings, engine, pages, MainWindowDialogs{});
        window.Create();
        // Proves that the factory ran, and guards the dereference in the wait below.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(window.Tabs().CurrentIndex(), 0);
        EXPECT_EQ(window.Tabs().PageOf(PageKind::Measurement), shown);
        EXPECT_TRUE(ProcessEventsUntil([&] { return shown->ChannelGrid().ItemCount() == 8; }))
            << linkType;
        // The engine is shared by both passes, so the window is closed by command before it and
        // its settings go out of scope.
        window.OnCommand(IDCANCEL);
    }
}

}  // namespace
