// The three journal pages against the simulated instrument over loopback TCP.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QProgressBar>
#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "device/raw_bytes.h"
#include "modbus/register_map.h"
#include "pages/journals/channel_journal_dialog.h"
#include "pages/journals/journal_dialog.h"
#include "pages/journals/journal_list_ctrl.h"
#include "resources/dialogs/journal_layouts.h"
#include "resources/string_table.h"
#include "sim/journal_records.h"
#include "tests/pages/parameter_page_fixture.h"
#include "tests/sim/child_process.h"

namespace {

using namespace journal_dialog;

// Each count is in records. The measurement and average pages put two records in a row, so 400
// records make 200 rows and 30 make 15.
constexpr uint32_t kEvents = 40;
constexpr uint32_t kMeasurements = 400;  // 200 times, two records each
constexpr uint32_t kAverages = 30;

// The journals are given as three numbers each, in the order events, measurements, averages; the
// middle one is how many records the page will read.
sim::InstrumentScenario Scenario(uint32_t measurements) {
    sim::InstrumentScenario scenario;
    scenario.channels = 8;
    scenario.journals = {0, kEvents, 576, 0, measurements, 16000, 0, kAverages, 64};
    return scenario;
}

// Binary mode keeps the byte order mark and the \r\n line ends, so texts can be compared byte for
// byte. A file that cannot be opened gives an empty string.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Holds one engine linked to a simulated instrument, and the three pages that share it. Prompts
// are answered from queues and scripts filled beforehand, so an answer has to be put in place
// before the click that asks for it.
class JournalPagesTest : public testing::Test {
protected:
    // The number of measurements is a parameter so that a derived fixture can ask for a longer
    // journal. The engine is attached in the body because it is declared after the simulator and
    // does not exist yet when the simulator is initialised.
    explicit JournalPagesTest(uint32_t measurements = kMeasurements)
        : sim(Scenario(measurements), {}) {
        sim.Attach(engine, false);
        engine.Register(completion.handle, MSG_LINK_STATE);
        events = Made<JournalDialog>();
        measurementsPage = Made<MeJournalDialog>();
        averages = Made<AvJournalDialog>();
    }
    ~JournalPagesTest() override {
        // The running request is stopped first, while the pages, the completion window and the
        // simulator it works with still exist; members are destroyed only after this body.
        engine.StopCurrent();
        engine.Unregister(completion.handle);
    }

    template <class Page>
    std::unique_ptr<Page> Made() {
        // The page has no parent widget, so the returned pointer is its only owner.
        auto page = std::make_unique<Page>(nullptr, engine);
        page->Create();
        return page;
    }

    // Shows the page as the tab control does, after hiding the one shown before.
    void Show(JournalPage& page) {
        // The other page is disabled before the new one is enabled. Showing a page again thus
        // passes through a real change from disabled to enabled, without which setEnabled(true)
        // would do nothing.
        for (JournalPage* other : Pages()) {
            if (other != &page && other->isEnabled()) {
                other->setEnabled(false);
                other->hide();
            }
        }
        page.show();
        page.setEnabled(true);
    }

    // Waits for the request to end and the page to take its end.
    void WaitIdle() {
        // The engine may be idle while messages for the page are still queued. The first extra
        // round delivers them, the second whatever their handlers posted in turn. A timeout here
        // ends only this helper, not the calling test.
        ASSERT_TRUE(ProcessEventsUntil([&] { return engine.engineState == EngineState::Idle; }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    GridListCtrl& GridOf(JournalPage& page) {
        // The event page has its own list type and must be picked out by address first. The cast
        // below is unchecked and holds only for the other two pages.
        if (&page == events.get()) {
            return events->List();
        }
        return static_cast<ChannelJournalDialog&>(page).List();
    }

    std::vector<JournalPage*> Pages() {
        return {events.get(), measurementsPage.get(), averages.get()};
    }

    // The page's CSV file as saved through its button.
    std::string Save(JournalPage& page) {
        const std::string path = dir.filePath("saved.csv").toStdString();
        // An earlier file is removed first, so a save that writes nothing returns an empty text
        // instead of passing with the previous contents.
        std::filesystem::remove(path);
        prompts.fileAnswers.push_back(path);
        page.ControlAs<QAbstractButton>(kSave)->click();
        return FileText(path);
    }

    // The file the grid's rows make in their present order; timeTitle, when given, stands
    // in for the title of the time column.
    static std::string GridFile(const GridListCtrl& grid, const QString& timeTitle = {}) {
        // Builds the expected CSV independently of the page: a UTF-8 byte order mark, then the
        // header as row -1, then the rows as displayed. Column 0 is left out, the separator stands
        // before each column after the first, and every line, the last included, ends with \r\n.
        // Three columns a, b, c give "a;b;c\r\n".
        std::string text = "\xEF\xBB\xBF";
        for (int row = -1; row < grid.ItemCount(); ++row) {
            for (int column = 1; column < grid.ColumnCount(); ++column) {
                const QString title =
                    column == 1 && !timeTitle.isEmpty()
                        ? timeTitle
                        : grid.model()->headerData(column, Qt::Horizontal).toString();
                const QString cell = row < 0 ? title : grid.ItemText(row, column);
                if (column > 1) {
                    text += ';';
                }
                text += cell.toStdString();
            }
            text += "\r\n";
        }
        return text;
    }

    // The order of these members matters, as they are destroyed in reverse: the pages go before
    // the engine they were made with, and the engine before the simulator and the poster it was
    // built on. The guard likewise goes before the prompts it refers to.
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    PromptsGuard guard{prompts};
    QtMessagePoster poster;
    SimInstrument sim;
    Engine engine{poster};
    CompletionWindow completion{engine};
    std::unique_ptr<JournalDialog> events;
    std::unique_ptr<MeJournalDialog> measurementsPage;
    std::unique_ptr<AvJournalDialog> averages;
};

// Showing a page starts a read by itself when nothing has been read yet. The second loop goes
// through the same pages again, each having been hidden in between, and expects their rows without
// a new request.
TEST_F(JournalPagesTest, ShowingAnEmptyPageReadsItAndShowingItAgainDoesNot) {
    struct Case {
        JournalPage* page;
        GridListCtrl* grid;
        int rows;
    };
    const Case cases[] = {
        {events.get(), &events->List(), kEvents},
        {measurementsPage.get(), &measurementsPage->List(), kMeasurements / 2},
        {averages.get(), &averages->List(), kAverages / 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.grid->EmptyText(), "Журнал не прочитан");
        Show(*c.page);
        // The request starts inside Show, before any event is processed, so the state can be
        // checked at once; saving stays off while it runs.
        EXPECT_NE(engine.engineState, EngineState::Idle);
        EXPECT_FALSE(c.page->Control(kSave)->isEnabled());
        WaitIdle();
        EXPECT_EQ(c.grid->ItemCount(), c.rows);
        EXPECT_TRUE(c.page->Control(kSave)->isEnabled());
        // Progress counts records, not rows: the measurement page says 400/400 beside 200 rows.
        // Both %1 marks are replaced by the one argument.
        EXPECT_EQ(c.page->ControlText(kProgressText),
                  QString("%1/%1").arg(c.page == events.get()     ? kEvents
                                       : c.page == averages.get() ? kAverages
                                                                  : kMeasurements));
    }
    for (const Case& c : cases) {
        Show(*c.page);
        EXPECT_EQ(engine.engineState, EngineState::Idle);
        EXPECT_EQ(c.grid->ItemCount(), c.rows);
    }
    // Every measurement row holds its two records: all eight channels.
    for (int row = 0; row < measurementsPage->List().ItemCount(); ++row) {
        for (size_t channel = 0; channel < kJournalChannels; ++channel) {
            EXPECT_FALSE(measurementsPage->List()
                             .ItemText(row, MeJournalListCtrl::ChannelColumn(channel))
                             .isEmpty());
        }
    }
}

TEST_F(JournalPagesTest, EventRowsShowTheNewestEventFirst) {
    Show(*events);
    WaitIdle();
    // The simulator can produce any record by its number, so the last one, 39, is the newest and
    // must be in row 0. Its bytes are decoded here as four little-endian 32-bit words, apart from
    // the engine's own decoding.
    const std::vector<uint8_t> newest = sim::JournalRecord(sim::Journal::Events, kEvents - 1);
    const JournalEvent event{LoadLe32(newest, 0), LoadLe32(newest, 4), LoadLe32(newest, 8),
                             LoadLe32(newest, 12)};
    EXPECT_EQ(events->List().ItemText(0, 1).toStdString(), EventTimeText(event));
    EXPECT_EQ(events->List().ItemText(0, 2).toStdString(), EventText(event));
    // Guards the comparison above, which would also hold if both texts were empty.
    EXPECT_FALSE(EventText(event).empty());
}

TEST_F(JournalPagesTest, FilterShowsOnlyMarkedCellsAndRebuildsTheWholeList) {
    Show(*measurementsPage);
    WaitIdle();
    const MeJournalListCtrl& grid = measurementsPage->List();
    // A cell counts as marked when its text carries the suffix of either threshold.
    const auto marked = [&](int row, size_t channel) {
        const QString cell = grid.ItemText(row, MeJournalListCtrl::ChannelColumn(channel));
        return cell.contains(" П1") || cell.contains(" П2");
    };
    // The expected number of rows is counted from the unfiltered grid. The two assertions that
    // follow make sure there are rows both to keep and to drop; otherwise a filter that does
    // nothing, or hides everything, could pass.
    int markedRows = 0;
    for (int row = 0; row < grid.ItemCount(); ++row) {
        bool any = false;
        for (size_t channel = 0; channel < kJournalChannels; ++channel) {
            any = any || marked(row, channel);
        }
        markedRows += any ? 1 : 0;
    }
    ASSERT_GT(markedRows, 0);
    ASSERT_LT(markedRows, grid.ItemCount());

    measurementsPage->ControlAs<QAbstractButton>(kOnlyExceedances)->click();
    EXPECT_EQ(grid.ItemCount(), markedRows);
    // The index has to shrink together with the rows, or it would go on pointing at rows that are
    // gone.
    EXPECT_EQ(grid.index.size(), static_cast<size_t>(markedRows));
    for (int row = 0; row < grid.ItemCount(); ++row) {
        for (size_t channel = 0; channel < kJournalChannels; ++channel) {
            const QString cell = grid.ItemText(row, MeJournalListCtrl::ChannelColumn(channel));
            // A kept row needs just one marked channel; its other cells are blanked rather than
            // shown unmarked.
            EXPECT_TRUE(cell.isEmpty() || marked(row, channel)) << cell.toStdString();
        }
    }
    const std::string filtered = Save(*measurementsPage);
    EXPECT_EQ(filtered, GridFile(grid));

    measurementsPage->ControlAs<QAbstractButton>(kOnlyExceedances)->click();
    EXPECT_EQ(grid.ItemCount(), static_cast<int>(kMeasurements / 2));
    EXPECT_EQ(engine.engineState, EngineState::Idle);  // rebuilt from what was read
}

// The saved file follows the grid as it stands, not the order of reading. Sorting twice by the
// same column turns the order round, and since records arrive newest first, the descending order
// equals the unsorted one and must give the same file.
TEST_F(JournalPagesTest, SavedFilesHoldTheGridSortedOrNot) {
    for (JournalPage* page : Pages()) {
        Show(*page);
        WaitIdle();
        GridListCtrl& grid = GridOf(*page);
        const std::string unsorted = Save(*page);
        EXPECT_EQ(unsorted, GridFile(grid));
        EXPECT_EQ(prompts.files.back().defaultName, page == events.get()     ? "evjournal.csv"
                                                    : page == averages.get() ? "avjournal.csv"
                                                                             : "mejournal.csv");
        grid.SortBy(JournalGridBase::kTimeColumn);  // ascending: oldest first
        const std::string sorted = Save(*page);
        EXPECT_EQ(sorted, GridFile(grid));
        EXPECT_NE(sorted, unsorted);
        grid.SortBy(JournalGridBase::kTimeColumn);  // descending: back to the order read
        EXPECT_EQ(Save(*page), unsorted);
    }
    EXPECT_TRUE(prompts.messages.empty());
}

// The refusal stays shown after the messages it causes: the rows of the last read do not
// come back.
TEST_F(JournalPagesTest, ARefusedReadLeavesTheGridEmptyAndFailed) {
    // Every page is read successfully first, so that there are rows which could wrongly come back.
    for (JournalPage* page : Pages()) {
        Show(*page);
        WaitIdle();
        ASSERT_GT(GridOf(*page).ItemCount(), 0);
    }
    engine.tcpPort = 0;  // the link is no longer configured: no request can start
    for (JournalPage* page : Pages()) {
        Show(*page);
        // Showing alone would not read, because the page already has its rows; the key asks for a
        // new read, which fails to start and leaves the engine idle.
        page->OnKey(VK_F2);
        EXPECT_EQ(engine.engineState, EngineState::Idle);
        // Nothing is running here. The call is made for its event rounds: messages caused by the
        // refusal are delivered, and the empty grid and its text must outlast them.
        WaitIdle();
        const GridListCtrl& grid = GridOf(*page);
        EXPECT_EQ(grid.ItemCount(), 0);
        EXPECT_EQ(grid.EmptyText(), "Чтение журнала не удалось");
        EXPECT_EQ(page->ControlText(kProgressText), "0/0");
        EXPECT_FALSE(page->Control(kSave)->isEnabled());
    }
}

// The rows of a new read and of the filter's rebuild keep the order the header shows, and
// the file keeps the order of the rows.
TEST_F(JournalPagesTest, TheSortOrderHoldsForNewRowsAndTheFile) {
    // Checks three things that could drift apart: the grid's own sort state, the arrow in the
    // header and the actual order of the rows. Cells are compared as text and equal neighbours
    // pass. The last check ties the saved file to the same order.
    const auto expectAscending = [&](JournalPage& page) {
        const GridListCtrl& grid = GridOf(page);
        ASSERT_GT(grid.ItemCount(), 1);
        EXPECT_EQ(grid.SortColumn(), JournalGridBase::kTimeColumn);
        EXPECT_TRUE(grid.SortAscending());
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        for (int row = 1; row < grid.ItemCount(); ++row) {
            EXPECT_LE(grid.ItemText(row - 1, JournalGridBase::kTimeColumn),
                      grid.ItemText(row, JournalGridBase::kTimeColumn))
                << row;
        }
        EXPECT_EQ(Save(page), GridFile(grid));
    };
    for (JournalPage* page : {static_cast<JournalPage*>(events.get()),
                              static_cast<JournalPage*>(measurementsPage.get())}) {
        Show(*page);
        WaitIdle();
        // Sorted before the second read, so the new rows arrive in a grid that already has an
        // order to keep.
        GridOf(*page).SortBy(JournalGridBase::kTimeColumn);
        page->OnKey(VK_F2);
        WaitIdle();
        SCOPED_TRACE(page == events.get() ? "events read again" : "measurements read again");
        expectAscending(*page);
    }
    // The first click turns the filter on and the second turns it off; each rebuilds the list from
    // the records held.
    for (int click = 0; click < 2; ++click) {
        measurementsPage->ControlAs<QAbstractButton>(kOnlyExceedances)->click();
        SCOPED_TRACE(click == 0 ? "filter on" : "filter off");
        expectAscending(*measurementsPage);
    }
}

// Records the engine holds as if read from the instrument: measurement records of channels
// 1-5 at one-minute steps, none beyond a threshold.
void HoldMeasurementsWithoutExceedances(Engine& engine, uint32_t count) {
    auto engineData = engine.Data();
    JournalRing& ring = engineData->measurementRing;
    // The ring is prepared for the count first; the chunk is stored into it after that.
    ASSERT_TRUE(PrepareJournalRing(ring, 0, count, 16000));
    std::vector<uint8_t> bytes;
    for (uint32_t k = 0; k < count; ++k) {
        // Bytes not set below stay 0xFF, which read as a float is not a number; only the first
        // value, at offset 4, is a real one.
        std::vector<uint8_t> record(kMeasurementRecordBytes, 0xFF);
        // Each record has a time of its own, 60 seconds after the one before, so none pair up and
        // 6 records make 6 rows.
        StoreLe32(record, 0, 1709640000 + 60 * k);
        StoreLeFloat(record, 4, 1.5f);
        StoreLe32(record, 24, 0);
        StoreLe32(record, 28, 0);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    ASSERT_TRUE(StoreChunk(ring, 0, count, bytes));
    // Set last, as a completed read leaves it: the progress equals the total, so a page shown
    // afterwards takes the records as they are and starts no request.
    ring.state = {kJournalRead, count, count};
}

// The filter's rebuild sets the buttons by the rows it leaves, and a page whose rows the
// filter hides is not read again each time it is shown.
TEST_F(JournalPagesTest, TheFilterSetsTheButtonsAndHidingRowsIsNoReasonToRead) {
    HoldMeasurementsWithoutExceedances(engine, 6);
    Show(*measurementsPage);
    ASSERT_EQ(engine.engineState, EngineState::Idle);
    ASSERT_EQ(measurementsPage->List().ItemCount(), 6);
    ASSERT_TRUE(measurementsPage->Control(kSave)->isEnabled());

    measurementsPage->ControlAs<QAbstractButton>(kOnlyExceedances)->click();
    EXPECT_EQ(measurementsPage->List().ItemCount(), 0);
    // The text is that of an empty journal although six records are held: it speaks of what the
    // filter left.
    EXPECT_EQ(measurementsPage->List().EmptyText(), "Журнал пуст");
    EXPECT_FALSE(measurementsPage->Control(kSave)->isEnabled());

    Show(*averages);
    WaitIdle();
    // The grid is empty at this point and the engine must still stay idle, so the number of
    // visible rows cannot be what decides whether to read.
    Show(*measurementsPage);
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    EXPECT_EQ(measurementsPage->List().EmptyText(), "Журнал пуст");

    measurementsPage->ControlAs<QAbstractButton>(kOnlyExceedances)->click();
    EXPECT_EQ(measurementsPage->List().ItemCount(), 6);
    EXPECT_TRUE(measurementsPage->Control(kSave)->isEnabled());
}

// The request may end (and the page refresh) before the read's final status is stored: the
// status message that follows still tells the empty grid how the read went.
TEST_F(JournalPagesTest, AStatusAfterTheEndOfTheRequestStillLabelsTheGrid) {
    // Only the status differs between the two calls. The handle to the engine's data ends with the
    // lambda, before the page is given a message and looks at the state.
    const auto setStatus = [&](int32_t status) {
        auto engineData = engine.Data();
        engineData->eventRing.state = {status, 0, 0};
    };
    setStatus(kJournalReading);
    // The messages are handed to the page directly, which fixes an order that in a real run
    // depends on timing: the end of the request comes while the status still says reading.
    events->OnMessage(MSG_ENGINE_STATE,
                      MessageParamOf(RequestInfo(EngineRequest::ReadEventJournal).state),
                      MessageParamOf(EngineState::Idle));
    EXPECT_EQ(events->List().EmptyText(), "Производится чтение...");
    setStatus(kJournalFailed);
    events->OnMessage(MSG_EVENT_JOURNAL_STATE, 0, 0);
    EXPECT_EQ(events->List().EmptyText(), "Чтение журнала не удалось");
}

// A file that cannot be written is reported, and what stood at its name stays as it was.
TEST_F(JournalPagesTest, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
    Show(*events);
    WaitIdle();
    // A directory stands where the file should go, and it is not empty, so it can be neither
    // opened for writing nor replaced by a file.
    const std::filesystem::path taken = dir.filePath("taken.csv").toStdString();
    std::filesystem::create_directory(taken);
    std::ofstream(taken / "inside.txt") << "kept";
    // Two different failures, each with the system's own reason: a folder that does not exist and
    // a name taken by a directory.
    const std::pair<std::string, std::string> targets[] = {
        {dir.filePath("missing/evjournal.csv").toStdString(), std::strerror(ENOENT)},
        {taken.string(), std::strerror(EISDIR)}};
    for (const auto& [target, reason] : targets) {
        SCOPED_TRACE(target);
        prompts.messages.clear();
        prompts.fileAnswers.push_back(target);
        events->ControlAs<QAbstractButton>(kSave)->click();
        ASSERT_EQ(prompts.messages.size(), 1U);
        EXPECT_EQ(prompts.messages[0].caption, "Ошибка!");
        EXPECT_EQ(prompts.messages[0].text,
                  "Сохранение файла не удалось.\n" + target + "\n" + reason);
        EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Error);
    }
    EXPECT_TRUE(std::filesystem::is_directory(taken));
    EXPECT_EQ(FileText((taken / "inside.txt").string()), "kept");
    // The count covers the top level only, so inside.txt is not in it and taken.csv is the single
    // entry. A temporary file left by a failed save would make it two.
    size_t entries = 0;  // nothing left behind beside it
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(dir.path().toStdString())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1U);
}

TEST_F(JournalPagesTest, ClearingEmptiesOnlyTheChosenJournals) {
    Show(*measurementsPage);
    WaitIdle();
    Show(*events);
    WaitIdle();
    // Nothing checked: OK leaves the dialog open; then Cancel.
    prompts.dialogScripts[IDD_CLEAR_JOURNALS] = [](DialogWindow& dialog) {
        // The box of the page that opened the dialog is checked in advance. The click below
        // therefore unchecks it and leaves nothing chosen, which OK does not accept.
        EXPECT_TRUE(dialog.IsChecked(clear_journals_dialog::kEvents));
        EXPECT_FALSE(dialog.IsChecked(clear_journals_dialog::kMeasurements));
        dialog.ControlAs<QAbstractButton>(clear_journals_dialog::kEvents)->click();
        dialog.OnCommand(IDOK);
        EXPECT_FALSE(dialog.Ended());
        dialog.OnCommand(IDCANCEL);
    };
    events->ControlAs<QAbstractButton>(kClear)->click();
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    EXPECT_TRUE(sim.registers.ClearedMasks().empty());

    // Events as preset, and averages.
    prompts.dialogScripts[IDD_CLEAR_JOURNALS] = [](DialogWindow& dialog) {
        dialog.ControlAs<QAbstractButton>(clear_journals_dialog::kAverages)->click();
        dialog.OnCommand(IDOK);
    };
    events->ControlAs<QAbstractButton>(kClear)->click();
    WaitIdle();
    // One command carries the whole choice as a mask: bit 0 is events and bit 2 averages, so both
    // together are 0b101.
    EXPECT_EQ(sim.registers.ClearedMasks(), std::vector<uint16_t>{0b101});
    EXPECT_TRUE(prompts.messages.empty());  // the lock held: nothing to tell
    EXPECT_EQ(events->List().ItemCount(), 0);
    // The page that cleared its journal says "not read", as it has not asked the instrument since.
    // The averages page below does read, finds no records and says "empty".
    EXPECT_EQ(events->List().EmptyText(), "Журнал не прочитан");

    // Measurements were not chosen, so their rows stay and showing the page starts no read.
    Show(*measurementsPage);
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    EXPECT_EQ(measurementsPage->List().ItemCount(), static_cast<int>(kMeasurements / 2));
    Show(*averages);  // its journal was cleared in the instrument too
    WaitIdle();
    EXPECT_EQ(averages->List().ItemCount(), 0);
    EXPECT_EQ(averages->List().EmptyText(), "Журнал пуст");
}

TEST_F(JournalPagesTest, AClearWhoseLockIsNotConfirmedWarnsThatTheInstrumentMayBeOpen) {
    Show(*events);
    WaitIdle();
    // The fault is limited to the write lock register and lets one request to it through. A clear
    // writes there twice, first to unlock and then to lock, so only the second is refused.
    sim::Fault refusal = sim::Fault::Of(sim::FaultKind::Exception, 1, 4);
    refusal.firstRegister = reg::kWriteLock;
    refusal.after = 1;  // the unlock passes, the lock is refused
    sim.server.Faults().Inject(refusal);
    prompts.dialogScripts[IDD_CLEAR_JOURNALS] = [](DialogWindow& dialog) {
        dialog.OnCommand(IDOK);
    };
    events->ControlAs<QAbstractButton>(kClear)->click();
    WaitIdle();
    // The clear itself went through, with the events bit alone; what failed is the step after it,
    // and the instrument stays unlocked. That is why the page has to warn.
    EXPECT_EQ(sim.registers.ClearedMasks(), std::vector<uint16_t>{0b001});
    EXPECT_TRUE(sim.registers.Unlocked());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Warning);
    EXPECT_EQ(prompts.messages[0].text, StringText(StringId::kWriteLockNotConfirmed));
}

// A refused clear still ends with the lock, and the page tells the lock's real outcome.
TEST_F(JournalPagesTest, ARefusedClearWarnsOnlyWhenItsLockFailed) {
    Show(*events);
    WaitIdle();
    prompts.dialogScripts[IDD_CLEAR_JOURNALS] = [](DialogWindow& dialog) {
        dialog.OnCommand(IDOK);
    };
    for (const bool lockAnswered : {true, false}) {
        SCOPED_TRACE(lockAnswered ? "lock answered" : "lock unanswered");
        prompts.messages.clear();
        // Each round starts without the faults of the one before; a leftover fault would change
        // which step fails.
        sim.server.Faults().Clear();
        sim::Fault refusal = sim::Fault::Of(sim::FaultKind::Exception, 1, 4);
        // The clear command is refused in both rounds. What varies is whether the lock that
        // follows gets its answer.
        refusal.firstRegister = reg::kCommand;
        sim.server.Faults().Inject(refusal);
        if (!lockAnswered) {
            sim::Fault silence = sim::Fault::Of(sim::FaultKind::NoAnswer);
            silence.firstRegister = reg::kWriteLock;
            silence.after = 1;  // the unlock passes
            sim.server.Faults().Inject(silence);
        }
        events->ControlAs<QAbstractButton>(kClear)->click();
        WaitIdle();
        EXPECT_TRUE(sim.registers.ClearedMasks().empty());
        // With the lock answered the instrument ends locked and nothing is said; with no answer it
        // stays unlocked and the warning appears. The refused clear alone brings no message in
        // either round.
        EXPECT_EQ(sim.registers.Unlocked(), !lockAnswered);
        EXPECT_EQ(events->List().ItemCount(), static_cast<int>(kEvents));  // nothing cleared
        if (lockAnswered) {
            EXPECT_TRUE(prompts.messages.empty());
        } else {
            ASSERT_EQ(prompts.messages.size(), 1U);
            EXPECT_EQ(prompts.messages[0].text, StringText(StringId::kWriteLockNotConfirmed));
        }
    }
    sim.server.Faults().Clear();
}

// Enough measurements that a read can be stopped halfway.
class LongJournalTest : public JournalPagesTest {
protected:
    static constexpr uint32_t kLong = 3000;
    LongJournalTest() : JournalPagesTest(kLong) {}

    // Counts the records stored so far, as the engine sees them; the page may be a message or two
    // behind.
    uint32_t Progress() {
        auto engineData = engine.Data();
        return engineData->measurementRing.state.progress;
    }
    int32_t Status() {
        auto engineData = engine.Data();
        return engineData->measurementRing.state.status;
    }

    // The page tells that the read stopped after read records, and its rows are saved only
    // when the engineer says so, in a file whose name and first line say it is a part.
    void ExpectAPartOfTheJournal(uint32_t read) {
        // The caller must have let the page take its last messages, since the text, the bar and
        // the rows are all compared with the same number.
        const MeJournalListCtrl& grid = measurementsPage->List();
        const QString stopped = QString("Чтение прервано: %1 из %2").arg(read).arg(kLong);
        EXPECT_EQ(measurementsPage->ControlText(kProgressText), stopped);
        const auto* bar = measurementsPage->ControlAs<QProgressBar>(kProgress);
        EXPECT_EQ(bar->maximum(), static_cast<int>(kLong));
        EXPECT_EQ(bar->value(), static_cast<int>(read));
        // Two records share a row and a lone last one still takes a row: 71 records read make 36
        // rows.
        EXPECT_EQ(grid.ItemCount(), static_cast<int>((read + 1) / 2));
        ASSERT_TRUE(measurementsPage->Control(kSave)->isEnabled());

        prompts.messages.clear();
        prompts.files.clear();
        // Answered "no" first: the warning must come before the file dialog, so that a refusal
        // never gets as far as asking for a name.
        prompts.messageAnswers.push_back(IDNO);
        measurementsPage->ControlAs<QAbstractButton>(kSave)->click();
        ASSERT_EQ(prompts.messages.size(), 1U);
        EXPECT_EQ(prompts.messages[0].buttons, PromptButtons::YesNo);
        EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Warning);
        EXPECT_TRUE(
            QString::fromStdString(prompts.messages[0].text)
                .startsWith(
                    QString("Журнал прочитан не полностью (%1 из %2).").arg(read).arg(kLong)))
            << prompts.messages[0].text;
        EXPECT_TRUE(prompts.files.empty());  // not saved: no file was asked for

        prompts.messageAnswers.push_back(IDYES);
        const std::string saved = Save(*measurementsPage);
        ASSERT_EQ(prompts.files.size(), 1U);
        EXPECT_EQ(prompts.files[0].defaultName, "mejournal-partial.csv");
        // The mark stands in the title of the time column, the first cell of the file, so the file
        // tells that it is a part even after being renamed.
        EXPECT_EQ(saved, GridFile(grid, "Дата/время (" + stopped + ")"));
    }
};

// The link is lost in the middle of the read: what was read stays, as a part.
TEST_F(LongJournalTest, AReadCutShortByTheLinkSaysSoAndSavesOnlyAMarkedPart) {
    sim::Fault loss = sim::Fault::Of(sim::FaultKind::NoAnswer);
    // The first 20 requests are answered and the rest are not, so the read breaks off with some
    // records stored but far from all.
    loss.after = 20;  // the identification, then a few chunks
    sim.server.Faults().Inject(loss);
    Show(*measurementsPage);
    WaitIdle();
    // Idle does not yet mean that the final status is stored, so it is waited for separately; the
    // round of events after it lets the page take that status.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Status() == kJournalFailed; }));
    QCoreApplication::processEvents();
    sim.server.Faults().Clear();
    const uint32_t read = Progress();
    // Both bounds matter: with nothing read, or everything, the rest would not be about a partial
    // journal.
    ASSERT_GT(read, 0U);
    ASSERT_LT(read, kLong);
    ExpectAPartOfTheJournal(read);
}

TEST_F(LongJournalTest, AbortKeepsTheRowsReadInTheGridAndTheFile) {
    Show(*measurementsPage);
    // At least 70 records have arrived, which gives the lower bound of 35 rows checked below.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Progress() >= 70; }));
    // ESC while another request runs does nothing.
    events->OnKey(VK_ESCAPE);
    // The key went to the event page, whose own request is not the one running, so the measurement
    // read goes on.
    EXPECT_EQ(engine.engineState, RequestInfo(EngineRequest::ReadMeasurementJournal).state);
    measurementsPage->OnKey(VK_ESCAPE);
    // The abort takes effect within the key's handling. The rounds of events that follow only let
    // the page catch up with the records already stored.
    EXPECT_EQ(engine.engineState, EngineState::Idle);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const MeJournalListCtrl& grid = measurementsPage->List();
    const int rows = grid.ItemCount();
    EXPECT_GE(rows, 35);
    EXPECT_LT(rows, static_cast<int>(kLong / 2));
    ExpectAPartOfTheJournal(Progress());

    measurementsPage->OnKey(VK_F2);  // read again, whole
    // The partial rows are dropped as soon as the new read starts, so rows of two reads never mix
    // in the grid.
    EXPECT_EQ(grid.ItemCount(), 0);
    WaitIdle();
    EXPECT_EQ(grid.ItemCount(), static_cast<int>(kLong / 2));
}

// Rows keep coming after a sort; a record still fills the row of its time, wherever the
// sort moved it.
TEST_F(JournalPagesTest, SortingDuringTheReadKeepsFillingTheRightRows) {
    ModbusTiming slower;       // time for the page to show each chunk before the next arrives
    slower.readPauseMs = 150;  // wide enough for a loaded machine and the sanitizers
    engine.Channel().SetTiming(slower);
    Show(*measurementsPage);
    MeJournalListCtrl& grid = measurementsPage->List();
    // An odd number of records shown: the last row waits for its second record.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        // Waits until the page has caught up with the engine at an odd count: 21 records read must
        // show as 11 rows, the last of them half filled.
        auto engineData = engine.Data();
        const uint32_t read = engineData->measurementRing.state.progress;
        return read >= 21 && read % 2 == 1 && grid.index.size() == (read + 1) / 2;
    }));
    // Rows come newest first, so the ascending sort moves the half-filled row from the bottom to
    // the top. Its second record must follow it there.
    grid.SortBy(JournalGridBase::kTimeColumn);
    WaitIdle();
    ASSERT_EQ(grid.ItemCount(), static_cast<int>(kMeasurements / 2));
    for (int row = 0; row < grid.ItemCount(); ++row) {
        for (size_t channel = 0; channel < kJournalChannels; ++channel) {
            // A record put into the row at its old position would leave the right row with empty
            // channels, which this catches.
            EXPECT_FALSE(grid.ItemText(row, MeJournalListCtrl::ChannelColumn(channel)).isEmpty())
                << row << " " << channel;
        }
    }
}

// The command line tool and the pages must write the same bytes for the same journal. The tool
// runs as a separate process and reads the same simulator through its TCP port, so the whole way
// from the request to the file is compared.
TEST_F(JournalPagesTest, TheCommandLineWritesTheFileThePageSaves) {
    struct Case {
        JournalPage* page;
        const char* journal;
    };
    const Case cases[] = {
        {events.get(), "events"},
        {measurementsPage.get(), "measurements"},
        {averages.get(), "averages"},
    };
    for (const Case& c : cases) {
        Show(*c.page);
        WaitIdle();
        const std::string saved = Save(*c.page);
        // Without this check a save that failed on both sides would compare as two empty texts.
        ASSERT_FALSE(saved.empty());
        const std::string file = dir.filePath("cli.csv").toStdString();
        const RunResult run =
            RunToEnd({TARVIK_CLI_PATH, "--tcp", "127.0.0.1:" + std::to_string(sim.tcp->Port()),
                      "--read-pause", "2", "read-journal", c.journal, "--csv", file},
                     std::chrono::seconds(60));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(FileText(file), saved) << c.journal;
    }
}

}  // namespace
