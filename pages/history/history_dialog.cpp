/*
 * Shows the instruments of a history store and, for the chosen one, its changes, calibrations and
 * journal counts. The instruments are loaded once into instruments_, and a row of their list is an
 * index into that vector. Choosing a row gives the other two lists new sources that query the
 * store page by page. Saving bypasses the lists: it uses instruments_ or queries the store again
 * without a limit. Without a store the dialog still opens, with empty lists.
 */
#include "pages/history/history_dialog.h"

#include <QHeaderView>
#include <QTableView>

#include "history/history_texts.h"
#include "pages/csv_save.h"
#include "pages/history/history_list_model.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/history_layout.h"
#include "resources/string_table.h"

namespace {

using namespace history_dialog;

QStringList Headers(std::span<const StringId> columns) {
    QStringList headers;
    for (const StringId column : columns) {
        headers << Utf8(StringText(column));
    }
    return headers;
}

// Turns entries into rows of text. Where the entry type has an id, lastId ends as that of the last
// row: ids 9, 7, 4 leave 4. Without entries it keeps its initial value.
template <typename Entry>
HistoryListModel::Page PageOf(const std::vector<Entry>& entries) {
    HistoryListModel::Page page;
    for (const Entry& entry : entries) {
        QStringList row;
        for (const std::string& text : RowTexts(entry)) {
            row << Utf8(text);
        }
        page.rows.push_back(row);
        if constexpr (requires { entry.id; }) {
            page.lastId = entry.id;
        }
    }
    return page;
}

// Fills HistoryFilter by position, leaving its second member unset. An empty beforeId and limit
// ask for the whole list, as SaveList does.
HistoryFilter Below(std::optional<std::string> serial, std::optional<int64_t> beforeId,
                    std::optional<int64_t> limit) {
    return {std::move(serial), std::nullopt, beforeId, limit};
}

}  // namespace

// DeferBuild puts off making the controls, because a virtual call from the base constructor would
// not reach this class's CreateCustomControl. Without a file store_ stays null, which the methods
// using it check.
HistoryDialog::HistoryDialog(QWidget* parent, const std::optional<std::filesystem::path>& file,
                             std::optional<std::string> serial)
    : DialogWindow(kHistoryDialogTemplate, parent, Kind::TopLevel, DeferBuild{}),
      store_(file ? std::make_unique<HistoryStore>(*file, HistoryStore::Mode::Read) : nullptr),
      firstSerial_(std::move(serial)) {
    BuildControls();  // the lists are views of their own, made by CreateCustomControl
}

HistoryDialog::~HistoryDialog() = default;

QWidget* HistoryDialog::CreateCustomControl(const ControlTemplate& control) {
    if (control.kind != ControlKind::ListView) {
        return nullptr;
    }
    auto* view = new QTableView(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, since the choice of an instrument is read from the current row.
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    // Rows keep one height, so the view never measures the rows it has not shown.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    return view;
}

QTableView* HistoryDialog::View(int id) const {
    return ControlAs<QTableView>(id);
}

void HistoryDialog::OnInitDialog() {
    instrumentRows_ = new HistoryListModel(Headers(InstrumentColumns()), this);
    changeRows_ = new HistoryListModel(Headers(ChangeColumns()), this);
    calibrationRows_ = new HistoryListModel(Headers(CalibrationColumns()), this);
    View(kInstruments)->setModel(instrumentRows_);
    View(kChanges)->setModel(changeRows_);
    View(kCalibrations)->setModel(calibrationRows_);
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(View(kInstruments)->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { ChooseInstrument(current.row()); });

    instruments_ = store_ ? store_->Instruments({}) : std::vector<InstrumentEntry>{};
    // The source reads instruments_ when called, so the vector is filled first. Any request past
    // the first page gets an empty one, or the same rows would be appended again.
    instrumentRows_->Reset([this](std::optional<int64_t> beforeId, int64_t) {
        // The instruments come whole: a workstation knows a few hundred at most.
        return beforeId ? HistoryListModel::Page{} : PageOf(instruments_);
    });
    // Row 0 is the fallback when no serial was given or none matches; if several match, the last
    // one wins.
    int first = 0;
    for (size_t i = 0; i < instruments_.size(); ++i) {
        if (instruments_[i].seen.serial == firstSerial_) {
            first = static_cast<int>(i);
        }
    }
    if (!instruments_.empty()) {
        View(kInstruments)->selectRow(first);
    }
    // Called directly as well, because an empty list selects no row and so sends no signal; -1
    // then clears the other lists and the counts.
    ChooseInstrument(instruments_.empty() ? -1 : first);
    for (const int id : {kInstruments, kChanges, kCalibrations}) {
        View(id)->resizeColumnsToContents();  // no heading is cut; only the rows shown are measured
    }
}

// Qt gives row -1 when there is no current index, so an empty list ends in nullopt here.
std::optional<std::string> HistoryDialog::ChosenSerial() const {
    const int row = View(kInstruments)->currentIndex().row();
    if (row < 0 || static_cast<size_t>(row) >= instruments_.size()) {
        return std::nullopt;
    }
    return instruments_[static_cast<size_t>(row)].seen.serial;
}

// The row is used directly as an index into instruments_, which holds only while the view shows
// the rows in the vector's order; sorting in the view would pick the wrong serial.
void HistoryDialog::ChooseInstrument(int row) {
    if (row < 0 || static_cast<size_t>(row) >= instruments_.size() || !store_) {
        changeRows_->Reset({});
        calibrationRows_->Reset({});
        SetControlText(kJournalCounts, {});
        return;
    }
    const std::string serial = instruments_[static_cast<size_t>(row)].seen.serial;
    // The serial is captured by value because the source is kept for later pages, after this
    // method has returned.
    changeRows_->Reset([this, serial](std::optional<int64_t> beforeId, int64_t limit) {
        return PageOf(store_->Changes(Below(serial, beforeId, limit)));
    });
    calibrationRows_->Reset([this, serial](std::optional<int64_t> beforeId, int64_t limit) {
        return PageOf(store_->Calibrations(Below(serial, beforeId, limit)));
    });
    const JournalCounts counts = store_->Counts(serial);
    SetControlText(kJournalCounts,
                   Utf8(FillText(StringId::kHistoryJournalCounts,
                                 {counts.events, counts.measurements, counts.averages})));
}

void HistoryDialog::OnCommand(int id) {
    switch (id) {
        case IDCANCEL:
            EndDialog(IDCANCEL);
            break;
        case kSaveInstruments:
        case kSaveChanges:
        case kSaveCalibrations:
            SaveList(id);
            break;
        default:
            break;
    }
}

// The whole list goes into the file, also the rows not loaded into the view yet.
void HistoryDialog::SaveList(int id) {
    if (!store_) {
        return;
    }
    const auto serial = ChosenSerial();
    // Needs no chosen row, unlike the other two lists, and writes the instruments as they were
    // loaded when the dialog opened.
    if (id == kSaveInstruments) {
        SaveCsvAs(this, "instruments.csv", [this] { return InstrumentsCsv(instruments_); });
    } else if (serial && id == kSaveChanges) {
        // The query runs inside the callback, after the file was chosen, so the file may hold
        // changes stored since the list was filled.
        SaveCsvAs(this, "changes.csv", [this, serial] {
            return ChangesCsv(store_->Changes(Below(serial, std::nullopt, std::nullopt)));
        });
    } else if (serial) {
        SaveCsvAs(this, "calibrations.csv", [this, serial] {
            return CalibrationsCsv(store_->Calibrations(Below(serial, std::nullopt, std::nullopt)));
        });
    }
}
