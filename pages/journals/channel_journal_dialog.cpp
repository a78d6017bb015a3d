/*
 * Turns the records of a journal ring into grid rows, one row per time and one cell per channel,
 * for two journals that differ in their JournalKind and cell rule. JournalPage drives it:
 * TakeSnapshot copies the new records into snapshot_, and AddNewRows then builds rows from that
 * copy, so the two must run in that order. The measurement page adds a filter that works during
 * the copying, so changing it means building the rows anew from the first record.
 */
#include "pages/journals/channel_journal_dialog.h"

#include "device/journal_words.h"
#include "pages/journals/journal_list_ctrl.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/journal_layouts.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"

namespace {

const JournalKind kMeasurements = {
    .read = EngineRequest::ReadMeasurementJournal,
    .startRead = &Engine::ReadMeasurementJournal,
    .readOperation = kOpReadMeasurementJournal,
    .ring = &EngineData::measurementRing,
    .stateMessage = MSG_ME_JOURNAL_STATE,
    .recordsMessage = MSG_ME_JOURNAL_RECORDS,
    .clearPreset = {false, true, false},
    .fileName = "mejournal.csv",
};

const JournalKind kAverages = {
    .read = EngineRequest::ReadAverageJournal,
    .startRead = &Engine::ReadAverageJournal,
    .readOperation = kOpReadAverageJournal,
    .ring = &EngineData::averageRing,
    .stateMessage = MSG_AV_JOURNAL_STATE,
    .recordsMessage = MSG_AV_JOURNAL_RECORDS,
    .clearPreset = {false, false, true},
    .fileName = "avjournal.csv",
};

void WriteCells(MeJournalListCtrl& grid, int row, const MeasurementLine& line) {
    for (size_t channel = 0; channel < kJournalChannels; ++channel) {
        // A channel without a value is skipped, not blanked, so a line that joins an existing row
        // leaves the cells written earlier alone.
        if (line.cells[channel]) {
            grid.SetItemText(row, MeJournalListCtrl::ChannelColumn(channel),
                             Utf8(*line.cells[channel]));
        }
    }
}

}  // namespace

ChannelJournalDialog::ChannelJournalDialog(const DialogTemplate& layout, QWidget* parent,
                                           Engine& engine, const JournalKind& kind)
    : JournalPage(layout, parent, engine, kind) {}

QWidget* ChannelJournalDialog::CreateCustomControl(const ControlTemplate& control) {
    if (control.id == journal_dialog::kGrid) {
        grid_ = new MeJournalListCtrl(this);
        return grid_;
    }
    return nullptr;
}

void ChannelJournalDialog::OnInitDialog() {
    grid_->Build();
    JournalPage::OnInitDialog();
}

JournalGridBase& ChannelJournalDialog::Grid() const {
    return *grid_;
}

size_t ChannelJournalDialog::TakeSnapshot(const JournalRing& ring, size_t from) {
    CopyJournal(ring, snapshot_, OnlyExceedances(), from);
    return snapshot_.records.size();
}

// A record of the last row's time fills that row.
void ChannelJournalDialog::AddNewRows(size_t first) {
    const auto lines = MeasurementLines(MeasurementsOf(snapshot_.records), Rule());
    for (const MeasurementLine& line : lines) {
        // Only the first line of a batch can continue a row, because the batch before may have
        // ended between two records of one time. The index gives the time of the row added last,
        // and that row is then looked up, as sorting may have moved it.
        const bool joins = &line == &lines.front() && !grid_->index.empty() &&
                           grid_->index.back().time == line.time;
        // The ordinal counts the records kept before this batch too: with 30 kept earlier and a
        // line opened by record 2 of the batch, it is 32.
        const int row = joins
                            ? grid_->LastAddedRow()
                            : grid_->AddRow(Utf8(JournalTimeText(line.time)),
                                            {line.time, static_cast<int64_t>(first + line.first)});
        WriteCells(*grid_, row, line);
    }
}

void ChannelJournalDialog::DeleteRows() {
    grid_->Clear();
}

MeJournalDialog::MeJournalDialog(QWidget* parent, Engine& engine)
    : ChannelJournalDialog(kMeJournalDialogTemplate, parent, engine, kMeasurements) {
    // The controls are built here and not in a base constructor, where C++ would not yet send
    // virtual calls such as CreateCustomControl to the derived class.
    BuildControls();
}

// The filter rebuilds every row under its new value.
void MeJournalDialog::OnCommand(int id) {
    if (id != journal_dialog::kOnlyExceedances) {
        ChannelJournalDialog::OnCommand(id);
        return;
    }
    onlyExceedances_ = IsChecked(id);
    Grid().SetEmptyText(Utf8(StringId::kJournalEmpty));
    // This also forgets how far the ring was taken, so the refresh starts at record 0; without it
    // only records read later would follow the new filter.
    ClearRows();
    RefreshList();
}

// With the filter on, an empty grid may only mean that no reading exceeded a threshold.
bool MeJournalDialog::RecordsFilteredOut() {
    if (!onlyExceedances_) {
        return false;
    }
    SensorMeJournalContent all;
    auto engineData = engine_.Data();
    ::CopyJournal(ShownRing(*engineData), all, false);
    return !all.records.empty();
}

CellRule MeJournalDialog::Rule() const {
    return onlyExceedances_ ? CellRule::OnlyMarked : CellRule::Marked;
}

AvJournalDialog::AvJournalDialog(QWidget* parent, Engine& engine)
    : ChannelJournalDialog(kAvJournalDialogTemplate, parent, engine, kAverages) {
    BuildControls();
}
