/*
 * Shows three check boxes set from a Choice and gives the checked set back through Chosen after
 * OK. kBoxes and Choice share one order, so position i must mean the same journal in both.
 */
#include "pages/journals/clear_journals_dlg.h"

#include <QAbstractButton>
#include <algorithm>

#include "resources/dialogs/journal_layouts.h"

namespace {

using namespace clear_journals_dialog;

constexpr std::array<int, 3> kBoxes = {kEvents, kMeasurements, kAverages};

}  // namespace

ClearJournalsDlg::ClearJournalsDlg(QWidget* parent, Choice preset)
    : DialogWindow(kClearJournalsDialogTemplate, parent), chosen_(preset) {}

void ClearJournalsDlg::OnInitDialog() {
    for (size_t i = 0; i < kBoxes.size(); ++i) {
        ControlAs<QAbstractButton>(kBoxes[i])->setChecked(chosen_[i]);
    }
}

void ClearJournalsDlg::OnOK() {
    Choice checked{};
    std::ranges::transform(kBoxes, checked.begin(), [this](int id) { return IsChecked(id); });
    if (std::ranges::none_of(checked, std::identity{})) {
        // Returning without EndDialog keeps the dialog open, and chosen_ stays as it was.
        return;
    }
    chosen_ = checked;
    EndDialog(IDOK);
}
