#include "app/passwords_dlg.h"

#include "config/settings.h"
#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/passwords_dialog.h"

using namespace passwords_dialog;

PasswordsDlg::PasswordsDlg(Settings& settings, QWidget* parent)
    : DialogWindow(kPasswordsDialogTemplate, parent), settings_(settings) {}

void PasswordsDlg::OnInitDialog() {
    SetControlText(kDeviceCode, QString::fromStdString(settings_.devicePassword));
    SetControlText(kManufacturerCode, QString::fromStdString(settings_.manufacturerPassword));
    SetControlText(kCalibrationCode, QString::fromStdString(settings_.calibrationPassword));
}

// The codes are taken as typed: the instrument and the sensors judge them.
void PasswordsDlg::OnOK() {
    settings_.devicePassword = ControlText(kDeviceCode).toStdString();
    settings_.manufacturerPassword = ControlText(kManufacturerCode).toStdString();
    settings_.calibrationPassword = ControlText(kCalibrationCode).toStdString();
    // Codes that cannot be protected are not written in clear; they stay in force for this
    // run only.
    settings_.SaveAccessCodes();
    EndDialog(IDOK);
}
