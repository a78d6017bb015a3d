/*
 * Runs a settings panel from its table of rows. A button's id is matched against the rows, and the
 * row found becomes a read or write call to the engine; ShowValues later puts the sensor's answers
 * into the same rows. The panel listens only while enabled, and it owns the polynomial dialog,
 * which it opens on demand.
 */
#include "pages/sensor_settings/settings_panel.h"

#include "device/engine.h"

namespace {

// The polynomial dialog stands this far above its panel.
constexpr int kPolynomialLift = 100;

}  // namespace

// The rows are viewed, not copied, so the table must outlive the panel. A polynomial kind of 0
// means the panel opens no such dialog.
IntdlgPanel::IntdlgPanel(const DialogTemplate& layout, std::span<const SettingRow> rows,
                         QWidget* parent, Engine& engine, Settings& settings, int polynomialKind)
    : SettingsWindow(layout, parent, Kind::Child, engine),
      rows_(rows),
      settings_(settings),
      polynomialKind_(polynomialKind) {}

void IntdlgPanel::OnInitDialog() {
    for (const SettingRow& row : rows_) {
        InitialiseRow(*this, row);
    }
}

void IntdlgPanel::OnEnable(bool enabled) {
    if (enabled) {
        Listen();
    } else {
        StopListening();
        // Destroying the dialog here keeps it from staying open over a disabled panel.
        polynomial_.reset();
    }
}

void IntdlgPanel::OnCommand(int id) {
    if (polynomialKind_ != 0 && id == settings_panels_dialog::kPolynomial) {
        OpenPolynomial();
        return;
    }
    for (const SettingRow& row : rows_) {
        if (id == row.ids.read) {
            Read(row);
            return;
        }
        if (id == row.ids.write) {
            Write(row);
            return;
        }
    }
}

// An ended dialog may still be held in polynomial_, so the pointer alone does not tell whether one
// is open.
IntdlgElchemPoly* IntdlgPanel::Polynomial() const {
    return polynomial_ != nullptr && !polynomial_->Ended() ? polynomial_.get() : nullptr;
}

void IntdlgPanel::EnableButtons(bool allowed) {
    for (const SettingRow& row : rows_) {
        EnableRowButtons(*this, row, allowed);
    }
}

void IntdlgPanel::ShowValues(const SensorData& sensor) {
    for (const SettingRow& row : rows_) {
        ShowRowValues(*this, row, sensor);
    }
}

void IntdlgPanel::Read(const SettingRow& row) {
    if (!engine_.ReadInternalSettings(row.readIndex)) {
        RefreshButtons();
    }
}

void IntdlgPanel::Write(const SettingRow& row) {
    // Without a request the engine is not called and the buttons stay as they are.
    const std::optional<InternalWriteRequest> request = RowWriteRequest(*this, row);
    if (request && !engine_.WriteInternalSettings(*request)) {
        RefreshButtons();
    }
}

// A dialog closed by its user is gone: the next press makes a new one.
void IntdlgPanel::OpenPolynomial() {
    if (Polynomial() != nullptr) {
        return;
    }
    // The assignment also frees a dialog that has ended but was still held.
    polynomial_ = std::make_unique<IntdlgElchemPoly>(this, engine_, settings_, polynomialKind_);
    // The point is relative to the panel: a panel at screen position (300, 400) puts the dialog at
    // (300, 300).
    polynomial_->move(mapToGlobal(QPoint(0, -kPolynomialLift)));
    polynomial_->Create();
}
