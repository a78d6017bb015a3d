#pragma once

#include <array>

#include "platform/dialog_window.h"

// Asks which journals to clear. The calling page presets the check boxes; OK takes them and
// closes only when at least one is checked, Cancel closes and changes nothing.
class ClearJournalsDlg : public DialogWindow {
public:
    // events, measurements, averages
    using Choice = std::array<bool, 3>;

    ClearJournalsDlg(QWidget* parent, Choice preset);

    const Choice& Chosen() const { return chosen_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    Choice chosen_;
};
