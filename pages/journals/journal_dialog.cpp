/*
 * Shows the event journal as grid rows on top of the read and refresh cycle of JournalPage. A
 * refresh first calls TakeSnapshot to copy the new events into snapshot_, then AddNewRows to
 * append them to the grid. When a read starts or is refused, the rows go and the text of the empty
 * grid tells which it was.
 */
#include "pages/journals/journal_dialog.h"

#include "device/journal_words.h"
#include "pages/journals/journal_list_ctrl.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/journal_layouts.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"

namespace {

const JournalKind kEvents = {
    .read = EngineRequest::ReadEventJournal,
    .startRead = &Engine::ReadEventJournal,
    .readOperation = kOpReadEventJournal,
    .ring = &EngineData::eventRing,
    .stateMessage = MSG_EVENT_JOURNAL_STATE,
    .recordsMessage = MSG_EVENT_JOURNAL_RECORDS,
    .clearPreset = {true, false, false},
    .fileName = "evjournal.csv",
};

}  // namespace

JournalDialog::JournalDialog(QWidget* parent, Engine& engine)
    : JournalPage(kJournalDialogTemplate, parent, engine, kEvents) {
    BuildControls();
}

QWidget* JournalDialog::CreateCustomControl(const ControlTemplate& control) {
    if (control.id == journal_dialog::kGrid) {
        grid_ = new JournalListCtrl(this);
        return grid_;
    }
    return nullptr;
}

void JournalDialog::OnInitDialog() {
    // CreateCustomControl must have set grid_ by now; the base class also needs it, since its
    // button update asks the grid for the row count.
    grid_->Build();
    JournalPage::OnInitDialog();
}

JournalGridBase& JournalDialog::Grid() const {
    return *grid_;
}

size_t JournalDialog::TakeSnapshot(const JournalRing& ring, size_t from) {
    CopyJournal(ring, snapshot_, from);
    return snapshot_.records.size();
}

// The record at position n of the journal as read becomes row n; rows shown are never
// changed.
void JournalDialog::AddNewRows(size_t /*first*/) {
    for (const JournalEvent& event : EventsOf(snapshot_.records)) {
        // ItemCount is the index past the last row, so events are appended in snapshot order;
        // RefreshList has the added rows sorted afterwards.
        const int row = grid_->InsertItem(grid_->ItemCount());
        grid_->SetItemText(row, JournalListCtrl::kTimeColumn, Utf8(EventTimeText(event)));
        grid_->SetItemText(row, JournalListCtrl::kEventColumn, Utf8(EventText(event)));
    }
}

void JournalDialog::DeleteRows() {
    grid_->DeleteAllItems();
}

void JournalDialog::OnReadStarted() {
    ShowReadText(StringId::kJournalReading);
}

void JournalDialog::OnReadRefused() {
    ShowReadText(StringId::kJournalReadFailed);
}

void JournalDialog::ShowReadText(StringId text) {
    grid_->SetEmptyText(Utf8(text));
    // Besides emptying the grid, this makes the next refresh take the ring from its first record.
    ClearRows();
}
