#include "app/passwords_dlg.h"

#include "app/access_code_messages.h"
#include "config/settings.h"
#include "modbus/sensor_vocabulary.h"
#include "platform/prompts.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/dialog_ids.h"
#include "resources/dialogs/passwords_layout.h"
#include "resources/string_table.h"

using namespace passwords_dialog;

PasswordsDlg::PasswordsDlg(Settings& settings, QWidget* parent)
    : DialogWindow(kPasswordsDialogTemplate, parent), settings_(settings) {}

void PasswordsDlg::OnInitDialog() {
    SetControlText(kDeviceCode, Utf8(settings_.devicePassword));
    SetControlText(kManufacturerCode, Utf8(settings_.manufacturerPassword));
    SetControlText(kCalibrationCode, Utf8(settings_.calibrationPassword));
}

// The codes are taken as typed, and the instrument and the sensors judge them; but a code
// travels as one field of a sensor's command line, so one with a comma (which would split it
// into fields, the rest in clear) or a control character (which would end the line) is
// refused here.
void PasswordsDlg::OnOK() {
    for (const int id : {kDeviceCode, kManufacturerCode, kCalibrationCode}) {
        if (!IsSensorTextField(ControlText(id).toStdString())) {
            ShowMessage(this, StringText(StringId::kAccessCodeNotSendable),
                        StringText(StringId::kCaptionWarning), PromptIcon::Warning);
            Control(id)->setFocus();
            return;
        }
    }
    settings_.devicePassword = ControlText(kDeviceCode).toStdString();
    settings_.manufacturerPassword = ControlText(kManufacturerCode).toStdString();
    settings_.calibrationPassword = ControlText(kCalibrationCode).toStdString();
    // Codes that cannot be protected are not written in clear; they stay in force for this
    // run only, and the user hears why.
    const VaultStatus stored = settings_.SaveAccessCodes();
    if (stored != VaultStatus::kOk) {
        ShowMessage(this, AccessCodesNotStoredText(stored, settings_.KeyFile()),
                    StringText(StringId::kCaptionError), PromptIcon::Error);
    }
    EndDialog(IDOK);
}
