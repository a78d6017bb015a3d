/*
 * Keeps the check-box flags of the additional-parameters dialogs and opens and closes the dialogs
 * over them. The set owns the flags; an open dialog works on them by reference, loading its boxes
 * from them at start and writing all boxes back when one changes. Each change is posted to the
 * page, while poll options and graph values are read from the flags, open dialog or not. Sensor
 * data messages only refresh the shown values.
 */
#include "pages/loop_extras/moreloop_set.h"

#include <QAbstractButton>
#include <algorithm>

#include "device/engine.h"
#include "pages/loop_extras/moreloop_rows.h"
#include "pages/page_contract.h"
#include "platform/dialog_window.h"
#include "platform/window_handles.h"
#include "resources/window_messages.h"

namespace {

// The enumerators index flags_ and dialogs_, so they must run from 0 without gaps and stay below
// kMoreloopKinds.
size_t Index(MoreloopKind kind) {
    return static_cast<size_t>(kind);
}

// FirstOpen searches in this order. A kind left out would get no flags, and ApplyPollOptions would
// then index an empty vector.
constexpr MoreloopKind kKinds[] = {MoreloopKind::Elchem, MoreloopKind::TCatBrdg, MoreloopKind::Semi,
                                   MoreloopKind::TCatpwr};

}  // namespace

// One open dialog: its boxes mirror the set's flags of its kind. It tells the page when it
// opens, when a box changes and when it goes.
class MoreloopSet::Dialog : public DialogWindow {
public:
    Dialog(const MoreloopDialogData& rows, Flags& flags, Engine& engine, WindowHandle page,
           QWidget* parent)
        : DialogWindow(*rows.layout, parent),
          data_(rows),
          flags_(flags),
          engine_(engine),
          page_(page) {}
    // Covers deletion by Close or by a Qt parent. After Escape, Finish has already run and returns
    // at once.
    ~Dialog() override { Finish(); }

    void Open(QPoint screenTopLeft) {
        move(screenTopLeft);
        Create();
        // Registered before the first fill, so data arriving in between still brings a refresh.
        engine_.Register(Handle(), MSG_SENSOR_DATA);
        Tell(kLoopOptionsRestart | kLoopOptionsSeries);
        RefreshValues();
    }

    bool Finished() const { return finished_; }

    // The flags into the boxes.
    void ShowFlags() {
        // Counts on across rows, because the graph flags form one flat list. ReadBoxes and
        // GraphValues must count the same way.
        size_t graph = 0;
        for (size_t r = 0; r < data_.rows.size(); ++r) {
            const MoreloopRow& row = data_.rows[r];
            CheckBox(row.poll, flags_.poll[r] != 0);
            for (const MoreloopValue& value : row.values) {
                CheckBox(value.graph, flags_.graph[graph++] != 0);
            }
        }
    }

    bool OnMessage(uint32_t message, intptr_t /*wParam*/, intptr_t /*lParam*/) override {
        if (message != MSG_SENSOR_DATA) {
            return false;
        }
        RefreshValues();
        return true;
    }

    // Enter changes nothing; Escape and the close box end the dialog.
    void OnCommand(int id) override {
        if (id == IDCANCEL) {
            EndDialog(IDCANCEL);
            Finish();
            // Deletion waits for the event loop, since the dialog is still running its own handler
            // here. Until then finished_ makes it count as closed.
            deleteLater();
        } else if (IsPollBox(id)) {
            // A poll box changes what the loop asks for, so the page is told to restart it as well
            // as to renew the graph series.
            ReadBoxes();
            Tell(kLoopOptionsRestart | kLoopOptionsSeries);
        } else if (id != IDOK) {
            // Any other id is taken as a graph box, which affects the series but not the running
            // loop.
            ReadBoxes();
            Tell(kLoopOptionsSeries);
        }
    }

protected:
    void OnInitDialog() override { ShowFlags(); }

private:
    void CheckBox(int id, bool checked) { ControlAs<QAbstractButton>(id)->setChecked(checked); }

    bool IsPollBox(int id) const {
        for (const MoreloopRow& row : data_.rows) {
            if (row.poll == id) {
                return true;
            }
        }
        return false;
    }

    void ReadBoxes() {
        size_t graph = 0;
        for (size_t r = 0; r < data_.rows.size(); ++r) {
            const MoreloopRow& row = data_.rows[r];
            flags_.poll[r] = IsChecked(row.poll) ? 1 : 0;
            for (const MoreloopValue& value : row.values) {
                flags_.graph[graph++] = IsChecked(value.graph) ? 1 : 0;
            }
        }
    }

    void RefreshValues() {
        // One copy serves all texts, so the values shown together belong to the same state of the
        // data.
        const SensorData sensor = page_contract::Copied(engine_, &EngineData::sensorData);
        for (const MoreloopRow& row : data_.rows) {
            for (const MoreloopValue& value : row.values) {
                SetControlText(value.value, ShownText(sensor, value.text));
            }
        }
    }

    void Tell(intptr_t what) { window_handles::Post(page_, MSG_LOOP_OPTIONS, what, 0); }

    // The page restarts its loop without this dialog's options: by the time it takes the
    // message, the dialog is no longer open.
    void Finish() {
        if (finished_) {
            return;
        }
        // Set first so that Escape followed by the destructor unregisters and notifies the page
        // only once.
        finished_ = true;
        engine_.Unregister(Handle());
        Tell(kLoopOptionsRestart | kLoopOptionsSeries);
    }

    const MoreloopDialogData& data_;
    // Belongs to the set, which therefore has to outlive the dialog.
    Flags& flags_;
    Engine& engine_;
    const WindowHandle page_;
    bool finished_ = false;
};

MoreloopSet::MoreloopSet(Engine& engine, WindowHandle page) : engine_(engine), page_(page) {
    for (const MoreloopKind kind : kKinds) {
        Flags& flags = flags_[Index(kind)];
        for (const MoreloopRow& row : MoreloopData(kind).rows) {
            flags.poll.push_back(row.startsOn ? 1 : 0);
            // Adds one graph flag per quantity, each starting like its row's poll box; a row with
            // three quantities adds three.
            flags.graph.insert(flags.graph.end(), row.values.size(), row.startsOn ? 1 : 0);
        }
    }
}

MoreloopSet::~MoreloopSet() {
    // The dialogs must go before flags_, which they refer to; the QPointer members would not
    // delete them.
    CloseAll();
}

void MoreloopSet::Open(MoreloopKind kind, QPoint screenTopLeft, QWidget* parent) {
    if (IsOpen(kind)) {
        return;
    }
    Close(kind);  // one the user closed may wait for its deletion
    const size_t k = Index(kind);
    dialogs_[k] = new Dialog(MoreloopData(kind), flags_[k], engine_, page_, parent);
    dialogs_[k]->Open(screenTopLeft);
}

void MoreloopSet::Close(MoreloopKind kind) {
    // Deleting a null pointer does nothing, and the QPointer becomes null by itself once the
    // dialog is gone.
    delete dialogs_[Index(kind)].data();
}

void MoreloopSet::CloseAll() {
    for (const MoreloopKind kind : kKinds) {
        Close(kind);
    }
}

bool MoreloopSet::IsOpen(MoreloopKind kind) const {
    const Dialog* dialog = dialogs_[Index(kind)].data();
    return dialog != nullptr && !dialog->Finished();
}

bool MoreloopSet::AnyOpen() const {
    return FirstOpen().has_value();
}

std::optional<MoreloopKind> MoreloopSet::FirstOpen() const {
    for (const MoreloopKind kind : kKinds) {
        if (IsOpen(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

// Works from the stored flags, so the dialog need not be open. Options without a row in its table
// stay as they are in settings.
void MoreloopSet::ApplyPollOptions(MoreloopKind kind, LoopSettings& settings) const {
    const auto rows = MoreloopData(kind).rows;
    for (size_t r = 0; r < rows.size(); ++r) {
        settings.*rows[r].option = flags_[Index(kind)].poll[r];
    }
}

std::vector<int> MoreloopSet::GraphValues(MoreloopKind kind) const {
    const Flags& flags = flags_[Index(kind)];
    const auto rows = MoreloopData(kind).rows;
    std::vector<int> values;
    size_t graph = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const MoreloopValue& value : rows[r].values) {
            // A quantity counts only if its row is polled too. With the voltages polled and their
            // graph flags 1, 0, 1, the result holds 5 and 7.
            if (flags.poll[r] != 0 && flags.graph[graph] != 0) {
                values.push_back(value.graphValue);
            }
            // Advances for skipped quantities as well, or later rows would read the wrong flags.
            ++graph;
        }
    }
    return values;
}

void MoreloopSet::ClearPollFlags() {
    for (const MoreloopKind kind : kKinds) {
        Flags& flags = flags_[Index(kind)];
        // The graph flags are kept, so ticking a poll box again brings back its earlier graph
        // choice.
        std::ranges::fill(flags.poll, 0);
        if (IsOpen(kind)) {
            // Without this, the next box the user changes would make ReadBoxes write the old poll
            // ticks back.
            dialogs_[Index(kind)]->ShowFlags();
        }
    }
}

DialogWindow* MoreloopSet::OpenDialog(MoreloopKind kind) const {
    return IsOpen(kind) ? dialogs_[Index(kind)].data() : nullptr;
}
