/*
 * Runs the page of one journal: it starts and stops a read, follows its progress and keeps a grid
 * in step with the ring that holds the records. Engine messages enter through OnMessage and mostly
 * lead to RefreshList, which takes the records not yet taken and has the derived page append them.
 * taken_ holds the ring, its generation and the counts so far; ClearRows resets it along with the
 * rows. While archive_ is set, the grid shows it in place of the engine's ring, until the next
 * read drops it. Activate registers for the messages and Deactivate ends that.
 */
#include "pages/journals/journal_page.h"

#include <QProgressBar>
#include <algorithm>
#include <limits>

#include "app/service_history.h"
#include "domain/journal_texts.h"
#include "history/history_store.h"
#include "history/journal_archive.h"
#include "pages/csv_save.h"
#include "pages/journals/journal_list_ctrl.h"
#include "pages/page_contract.h"
#include "pages/page_states.h"
#include "platform/hot_key_filter.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/journal_layouts.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"

namespace {

using namespace journal_dialog;

// The pointer to member identifies the journal, so no separate field is needed; a ring that is
// neither events nor measurements counts as averages.
HistoryJournal JournalOf(JournalRing EngineData::*ring) {
    if (ring == &EngineData::eventRing) {
        return HistoryJournal::Events;
    }
    return ring == &EngineData::measurementRing ? HistoryJournal::Measurements
                                                : HistoryJournal::Averages;
}

StringId StatusText(int32_t status) {
    switch (status) {
        case kJournalReading:
            return StringId::kJournalReading;
        case kJournalFailed:
            return StringId::kJournalReadFailed;
        case kJournalRead:
            return StringId::kJournalEmpty;
        default:
            return StringId::kJournalNotRead;
    }
}

// The bar counts in steps an int holds, whatever the size of the journal.
void ShowProgress(QProgressBar& bar, uint64_t done, uint64_t total) {
    // For a total of 5,000,000,000 the scale is 2 + 1 = 3, giving a range up to 1,666,666,666;
    // totals below the int maximum keep scale 1 and are shown exactly.
    const uint64_t scale = total / std::numeric_limits<int>::max() + 1;
    // A range of 0..0 would make the bar a busy indicator.
    bar.setRange(0, static_cast<int>(std::max<uint64_t>(total / scale, 1)));
    bar.setValue(static_cast<int>(done / scale));
}

}  // namespace

// DeferBuild leaves the building of the controls to the derived constructors, which call
// BuildControls once their own overrides are in force.
JournalPage::JournalPage(const DialogTemplate& layout, QWidget* parent, Engine& engine,
                         const JournalKind& kind)
    : TabPage(layout, parent, DeferBuild{}), engine_(engine), kind_(kind) {}

EngineState JournalPage::ReadState() const {
    return RequestInfo(kind_.read).state;
}

void JournalPage::OnInitDialog() {
    ControlAs<QProgressBar>(kProgress)->setTextVisible(false);
    UpdateButtons();
    UpdateProgress();
}

bool JournalPage::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message == MSG_ENGINE_STATE) {
        if (EngineStateOf(wParam) == EngineState::ClearJournals) {
            ReportUnconfirmedLock();
        }
        // wParam carries the state left and lParam the state entered, so this runs once the read
        // is over, however it ended.
        if (EngineStateOf(wParam) == ReadState() && EngineStateOf(lParam) != ReadState()) {
            ArchiveRead();
        }
        RefreshList();
    } else if (message == kind_.stateMessage) {
        UpdateProgress();
        // The request may have ended before the read's final status was stored.
        if (Grid().ItemCount() == 0) {
            ShowReadStatus();
        }
    } else if (message == kind_.recordsMessage) {
        RefreshList();
    } else {
        return false;
    }
    return true;
}

void JournalPage::OnCommand(int id) {
    switch (id) {
        case kRead:
            ReadJournal();
            break;
        case kAbort:
            AbortRead();
            break;
        case kClear:
            ClearJournals();
            break;
        case kSave:
            SaveJournal();
            break;
        case kArchive:
            ShowArchive();
            break;
        default:  // Enter and ESC do nothing on the page
            break;
    }
}

void JournalPage::OnKey(int key) {
    if (key == VK_F2) {
        ReadJournal();
    } else if (key == VK_ESCAPE) {
        AbortRead();
    }
}

// The refresh catches up with records that came while the page was not registered. Registration
// precedes ReadJournal so that the read's messages reach the page. A grid left empty by the filter
// alone does not start a new read.
void JournalPage::Activate() {
    RefreshList();
    UpdateProgress();
    for (const uint32_t message : {MSG_ENGINE_STATE, kind_.stateMessage, kind_.recordsMessage}) {
        engine_.Register(Handle(), message);
    }
    if (Grid().ItemCount() == 0 && !RecordsFilteredOut()) {
        ReadJournal();
    }
}

void JournalPage::Deactivate() {
    // Unregistering first keeps messages caused by the stop from reaching a page that is being
    // left.
    engine_.Unregister(Handle());
    engine_.StopCurrent();
}

void JournalPage::ReadJournal() {
    if (!Accepts(kind_.read, engine_.engineState)) {
        return;
    }
    // The archive goes only after the request is accepted, so a click at a wrong moment leaves it
    // on show. Once it is reset, ShownRing gives the engine's ring again.
    if (archive_) {
        archive_.reset();
        ClearRows();
    }
    if ((engine_.*kind_.startRead)()) {
        OnReadStarted();
    } else {
        OnReadRefused();
    }
    UpdateButtons();
}

// The worker stops without a notification of its own, so the page ends the request itself.
void JournalPage::AbortRead() {
    if (engine_.engineState != ReadState()) {
        return;
    }
    // The worker is stopped only while the link is busy with this page's own read; otherwise just
    // the buttons are updated.
    if (engine_.LinkStateNow() == kind_.readOperation) {
        engine_.StopWorker();
        // The state is set before the message is posted, so whoever handles it already finds the
        // engine idle.
        engine_.engineState = EngineState::Idle;
        engine_.PostEngineState(ReadState(), EngineState::Idle);
    }
    UpdateButtons();
}

void JournalPage::ClearJournals() {
    if (!Accepts(EngineRequest::ClearJournals, engine_.engineState)) {
        return;
    }
    ClearJournalsDlg dialog(this, kind_.clearPreset);
    if (dialog.DoModal() == IDOK) {
        // The names follow the order of Choice: events, measurements, averages.
        const auto& [events, measurements, averages] = dialog.Chosen();
        engine_.ClearJournals(events, measurements, averages);
    }
    UpdateButtons();
}

// The clear opens the instrument for writing; the engineer must know when it may be left open.
void JournalPage::ReportUnconfirmedLock() {
    if (page_contract::Copied(engine_, &EngineData::writeStatus)[kLockItem] ==
        WriteStatus::Failed) {
        page_contract::ShowText(this, StringText(StringId::kWriteLockNotConfirmed),
                                StringId::kCaptionWarning, PromptIcon::Warning);
    }
}

// The file holds the rows as the grid shows them, in their order. Rows of a read that
// stopped early are saved only when the engineer says so, in a file whose name and first
// line say that it is a part of the journal.
void JournalPage::SaveJournal() {
    if (engine_.engineState == ReadState()) {
        return;
    }
    // Records that arrived since the last message are taken first, so the file does not lack them.
    // The row count is checked after this, not before.
    RefreshList();
    if (Grid().ItemCount() == 0) {
        return;
    }
    const std::optional<JournalPart> part = ShownPart();
    if (part &&
        ShowMessage(this, FillText(StringId::kJournalSavePartial, {part->read, part->total}),
                    StringText(StringId::kCaptionWarning), PromptIcon::Warning,
                    PromptButtons::YesNo) != IDYES) {
        return;
    }
    // The callback holds part by reference, so it must not be kept beyond this call.
    SaveCsvAs(this, part ? PartialFileName(kind_.fileName) : kind_.fileName,
              [this, &part] { return Grid().CsvText(part); });
}

std::optional<JournalPart> JournalPage::ShownPart() const {
    auto engineData = engine_.Data();
    // The state comes from the ring on show, so an archived journal is judged by its own counts
    // and not by the last read.
    const JournalReadState read = ShownRing(*engineData).state;
    if (!JournalReadIncomplete(read)) {
        return std::nullopt;
    }
    return JournalPart{read.progress, read.total};
}

// Rows of records that are no longer the ring's (it was reset since) are rebuilt.
void JournalPage::RefreshList() {
    bool rebuild = false;
    Taken now;
    size_t added = 0;
    {
        // The engine data is held only within this block. The records are copied here, and the
        // slower grid work below uses the copy.
        auto engineData = engine_.Data();
        const JournalRing& ring = ShownRing(*engineData);
        const size_t read = JournalRecordsRead(ring);
        // A different ring, a new generation or fewer records than already taken each mean that
        // the rows no longer match. After ClearRows the remembered ring is null, so the first test
        // forces a rebuild.
        rebuild =
            &ring != taken_.ring || ring.generation != taken_.generation || read < taken_.read;
        now = {&ring, ring.generation, read, rebuild ? 0 : taken_.kept};
        added = TakeSnapshot(ring, rebuild ? 0 : taken_.read);
    }
    if (rebuild) {
        ClearRows();
    }
    // read counts records in the ring, kept those that passed the filter. With 100 read and 30
    // kept, 10 more records of which 4 pass are taken from position 100, and first is 30; kept
    // then becomes 34.
    const size_t first = now.kept;
    now.kept += added;
    taken_ = now;
    JournalGridBase& grid = Grid();
    if (taken_.kept == 0) {
        ShowReadStatus();
        // Only the rows go here, not taken_, so the next refresh goes on after the records already
        // looked at, even if the filter kept none of them.
        DeleteRows();
    } else {
        grid.SetEmptyText(Utf8(StringId::kJournalEmpty));
        const int shown = grid.ItemCount();
        grid.SetRedraw(false);
        AddNewRows(first);
        // shown is the row count before the new rows, which tells the grid where the added ones
        // begin.
        grid.SortAddedRows(shown);
        grid.SetRedraw(true);
    }
    UpdateButtons();
}

void JournalPage::ClearRows() {
    DeleteRows();
    taken_ = {};
}

void JournalPage::ShowReadStatus() {
    Grid().SetEmptyText(Utf8(StatusText(ReadStatus().status)));
}

// This is the state of the engine's ring even while an archive is shown, and it is returned as a
// copy because the data handle ends with the statement.
JournalReadState JournalPage::ReadStatus() const {
    return ((*engine_.Data()).*kind_.ring).state;
}

void JournalPage::UpdateButtons() {
    const EngineState state = engine_.engineState;
    EnableControl(kRead, Accepts(kind_.read, state));
    EnableControl(kAbort, state == ReadState());
    EnableControl(kClear, Accepts(EngineRequest::ClearJournals, state));
    // These are the same conditions under which SaveJournal gives up, so the button is not offered
    // when it would do nothing.
    EnableControl(kSave, state != ReadState() && Grid().ItemCount() > 0);
    EnableControl(kArchive, state != ReadState() && ServiceHistory::Current() != nullptr);
}

void JournalPage::UpdateProgress() {
    const JournalReadState read = ReadStatus();
    auto* bar = ControlAs<QProgressBar>(kProgress);
    switch (read.status) {
        case kJournalNotRead:
            bar->setValue(0);
            SetControlText(kProgressText, {});
            break;
        case kJournalReading:
        case kJournalFailed:
        case kJournalRead:
            // A read cut short stays where it stopped and says so.
            ShowProgress(*bar, read.progress, read.total);
            SetControlText(kProgressText,
                           JournalReadIncomplete(read)
                               ? Utf8(InterruptedReadText({read.progress, read.total}))
                               : Utf8("%1/%2").arg(read.progress).arg(read.total));
            break;
        default:
            SetControlText(kProgressText, {});
            break;
    }
}

// The reference points into archive_ or the engine data, so callers must keep their data handle
// while they use it.
const JournalRing& JournalPage::ShownRing(const EngineData& engineData) const {
    return archive_ ? *archive_ : engineData.*kind_.ring;
}

// The engine's ring is passed on, not ShownRing, so an archive on show is not archived again.
// Without a service history nothing happens.
void JournalPage::ArchiveRead() {
    if (ServiceHistory* history = ServiceHistory::Current()) {
        auto engineData = engine_.Data();
        history->ArchiveJournal(engine_, JournalOf(kind_.ring), (*engineData).*kind_.ring);
    }
}

// Read on the user-interface thread: an index gives the instrument's records at once, and the
// history's writer never holds the file for longer than one record's transaction.
void JournalPage::ShowArchive() {
    ServiceHistory* history = ServiceHistory::Current();
    if (history == nullptr || engine_.engineState == ReadState()) {
        return;
    }
    const auto instrument = history->Instrument(engine_);
    std::vector<ArchivedRecord> records;
    // With no known instrument or no history file the list stays empty, and the rows shown before
    // still go.
    if (instrument && history->Path()) {
        HistoryStore store(*history->Path(), HistoryStore::Mode::Read);
        records = store.JournalRecords(instrument->serial, JournalOf(kind_.ring));
    }
    archive_ = ArchiveRing(records, ((*engine_.Data()).*kind_.ring).recordSize);
    // The new archive may sit at the address of the one before, so RefreshList could take it for
    // the same ring; clearing taken_ forces the rebuild.
    ClearRows();
    RefreshList();
}
