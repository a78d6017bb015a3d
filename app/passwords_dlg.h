#pragma once

#include "platform/dialog_window.h"

class Settings;

// Edits the three access codes behind masked edits. OK stores them in Settings and,
// protected, in the settings store (or says why they could not be stored), and gives IDOK;
// the caller then puts them in force in the device interface. Cancel changes nothing.
class PasswordsDlg : public DialogWindow {
public:
    PasswordsDlg(Settings& settings, QWidget* parent);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    Settings& settings_;
};
