/*
 * Runs the instrument's measurement poll while the page is active and shows its results in two
 * tables and a graph window. Activate registers for engine messages and starts the poll; each
 * message then redraws both tables from a fresh snapshot. Deactivate undoes this.
 */
#include "pages/measurement/measurement_dialog.h"

#include "device/engine.h"
#include "pages/measurement/measurement_envir_list_ctrl.h"
#include "pages/measurement/measurement_graphs_wnd.h"
#include "pages/measurement/measurement_list_ctrl.h"
#include "platform/hot_key_filter.h"
#include "resources/dialogs/measurement_layout.h"
#include "resources/window_messages.h"

namespace {

using namespace measurement_dialog;

constexpr uint32_t kPageMessages[] = {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_DEVICE_DATA};

}  // namespace

MeasurementDialog::MeasurementDialog(QWidget* parent, Settings& /*settings*/, Engine& engine)
    : TabPage(kMeasurementDialogTemplate, parent, DeferBuild{}), engine_(engine) {
    // Called here and not by the base constructor, where the virtual call would not yet reach this
    // class's CreateCustomControl.
    BuildControls();
}

// Sets the grid pointers that OnInitDialog uses, so the controls must be built before it runs.
QWidget* MeasurementDialog::CreateCustomControl(const ControlTemplate& control) {
    if (control.id == kChannelGrid) {
        channels_ = new MeasurementListCtrl(this);
        return channels_;
    }
    if (control.id == kEnvironmentGrid) {
        environment_ = new MeasurementEnvirListCtrl(this);
        return environment_;
    }
    return nullptr;
}

void MeasurementDialog::OnInitDialog() {
    channels_->Setup();
    environment_->Setup();
    graphs_ = new MeasurementGraphsWnd(this, Control(kGraphsPlace)->geometry(), engine_);
}

void MeasurementDialog::Activate() {
    RefreshTables();
    setFocus();
    for (const uint32_t message : kPageMessages) {
        // Registered before the poll starts, so the page does not miss the first state change.
        engine_.Register(Handle(), message);
    }
    graphs_->Enable(true);
    engine_.StartMeasurements();
}

// The poll ends before the page lets go: the next page finds the instrument free.
void MeasurementDialog::Deactivate() {
    // Done before stopping, so the page is no longer registered when the stop changes the engine
    // state.
    engine_.Unregister(Handle());
    engine_.StopCurrent();
    channels_->DeleteAllItems();
    graphs_->Enable(false);
}

void MeasurementDialog::RefreshTables() {
    // Both tables share one snapshot and so cannot disagree.
    const MeasurementSnapshot snapshot = TakeMeasurementSnapshot(engine_);
    channels_->Refresh(snapshot);
    environment_->Refresh(snapshot);
}

bool MeasurementDialog::OnMessage(uint32_t message, intptr_t /*wParam*/, intptr_t /*lParam*/) {
    switch (message) {
        case MSG_ENGINE_STATE:
        case MSG_LINK_STATE:
            RefreshTables();
            setFocus();
            return true;
        // New data leaves the focus alone, unlike a state change.
        case MSG_DEVICE_DATA:
            RefreshTables();
            return true;
        default:
            return false;
    }
}

// Enter and ESC never close the page.
void MeasurementDialog::OnCommand(int /*id*/) {}

void MeasurementDialog::OnKey(int key) {
    if (key == VK_F2) {
        ReadCommand();
    }
}

void MeasurementDialog::ReadCommand() {
    // Makes the same call as Activate, so F2 can start the poll again without leaving the page.
    engine_.StartMeasurements();
}
