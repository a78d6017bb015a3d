#include "pages/sensor_settings/settings_panel.h"

#include "device/engine.h"
#include "pages/page_states.h"
#include "resources/window_messages.h"

namespace {

// The polynomial dialog stands this far above its panel.
constexpr int kPolynomialLift = 100;

}  // namespace

IntdlgPanel::IntdlgPanel(const DialogTemplate& layout, std::span<const SettingRow> rows,
                         QWidget* parent, Engine& engine, Settings& settings, int polynomialKind)
    : DialogWindow(layout, parent, Kind::Child),
      rows_(rows),
      engine_(engine),
      settings_(settings),
      polynomialKind_(polynomialKind) {}

IntdlgPanel::~IntdlgPanel() {
    engine_.Unregister(Handle());
}

void IntdlgPanel::OnInitDialog() {
    for (const SettingRow& row : rows_) {
        InitialiseRow(*this, row);
    }
}

void IntdlgPanel::OnEnable(bool enabled) {
    if (enabled) {
        RefreshButtons();
        RefreshValues();
        for (const uint32_t message : {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_SENSOR_DATA}) {
            engine_.Register(Handle(), message);
        }
    } else {
        engine_.Unregister(Handle());
        polynomial_.reset();
    }
}

bool IntdlgPanel::OnMessage(uint32_t message, intptr_t /*wParam*/, intptr_t /*lParam*/) {
    if (message == MSG_ENGINE_STATE || message == MSG_LINK_STATE) {
        RefreshButtons();
    } else if (message == MSG_SENSOR_DATA) {
        RefreshValues();
    } else {
        return false;
    }
    return true;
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

IntdlgElchemPoly* IntdlgPanel::Polynomial() const {
    return polynomial_ != nullptr && !polynomial_->Ended() ? polynomial_.get() : nullptr;
}

void IntdlgPanel::RefreshButtons() {
    const bool allowed = InternalSettingsAllowed(engine_);
    for (const SettingRow& row : rows_) {
        EnableRowButtons(*this, row, allowed);
    }
}

void IntdlgPanel::RefreshValues() {
    SensorData snapshot;
    {
        TCsLock lock(engine_.dataLock);
        snapshot = engine_.sensorData;
    }
    for (const SettingRow& row : rows_) {
        ShowRowValues(*this, row, snapshot);
    }
}

void IntdlgPanel::Read(const SettingRow& row) {
    if (!engine_.ReadInternalSettings(row.readIndex)) {
        RefreshButtons();
    }
}

void IntdlgPanel::Write(const SettingRow& row) {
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
    polynomial_ = std::make_unique<IntdlgElchemPoly>(this, engine_, settings_, polynomialKind_);
    polynomial_->move(mapToGlobal(QPoint(0, -kPolynomialLift)));
    polynomial_->Create();
}
