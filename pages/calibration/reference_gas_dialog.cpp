/*
 * Collects the reference gas of one calibration point in a modal dialog and hands it back as a
 * value. The fields open with the texts kept in the settings store. On OK they are first turned
 * into a ReferenceGas; only when that succeeds are the texts stored and the dialog closed. kFields
 * drives both the filling and the storing, so the two cover the same fields.
 */
#include "pages/calibration/reference_gas_dialog.h"

#include <QLineEdit>
#include <array>

#include "config/settings_store.h"
#include "history/calibration_record.h"
#include "platform/number_field.h"
#include "platform/prompts.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/reference_gas_layout.h"

using namespace reference_gas_dialog;

namespace {

constexpr const char* kSection = "Calibration";

// Each field with the settings key of its last entry.
struct Field {
    int control;
    const char* key;
};
// Entered names its controls itself, so a field added here is restored and stored but reaches the
// ReferenceGas only with a line there too.
constexpr std::array<Field, 7> kFields = {{{kAnalyte, "GasAnalyte"},
                                           {kConcentration, "GasConcentration"},
                                           {kUnits, "GasUnits"},
                                           {kCylinder, "Cylinder"},
                                           {kCertificate, "CylinderCertificate"},
                                           {kExpires, "CylinderExpires"},
                                           {kTechnician, "Technician"}}};

}  // namespace

ReferenceGasDialog::ReferenceGasDialog(ISettingsStore& store, const SensorRange& channel,
                                       QWidget* parent)
    : DialogWindow(kReferenceGasDialogTemplate, parent), store_(store), channel_(channel) {}

void ReferenceGasDialog::OnInitDialog() {
    // Goes in before the stored texts so that a stored one wins: with channel units "ppm" and "%"
    // stored, the field shows "%".
    SetControlText(kUnits, Utf8(channel_.units));
    for (const Field& field : kFields) {
        const std::string last = store_.ReadString(kSection, field.key, "");
        if (!last.empty()) {
            SetControlText(field.control, Utf8(last));
        }
    }
    MakeNumberField(*ControlAs<QLineEdit>(kConcentration), NumberKind::kFraction);
}

void ReferenceGasDialog::OnOK() {
    // A refusal also empties taken_, so Taken gives nothing until an OK succeeds.
    taken_ = Entered();
    if (!taken_) {
        return;
    }
    // Stores the trimmed texts, not the parsed values. An emptied field is stored empty, which
    // OnInitDialog skips, so cleared units come back as the channel's.
    for (const Field& field : kFields) {
        store_.WriteString(kSection, field.key, ControlText(field.control).trimmed().toStdString());
    }
    EndDialog(IDOK);
}

// The entries as a reference gas; a refused one is said and gives nothing.
std::optional<ReferenceGas> ReferenceGasDialog::Entered() {
    const auto text = [this](int control) { return ControlText(control).trimmed().toStdString(); };
    const int numbers[] = {kConcentration};
    if (!NumberFieldsAccepted(*this, numbers)) {
        return std::nullopt;
    }
    ReferenceGas gas{
        .gas = text(kAnalyte),
        .concentration = TypedNumberText(text(kConcentration), NumberKind::kFraction).value_or(""),
        .units = text(kUnits),
        .cylinder = text(kCylinder),
        .certificate = text(kCertificate),
        .expires = std::nullopt,
        .technician = text(kTechnician)};
    // A blank expiry is allowed and stays nullopt; only a typed one has to pass ExpiryDay.
    if (const std::string expires = text(kExpires); !expires.empty()) {
        gas.expires = ExpiryDay(expires);
        if (!gas.expires) {
            ShowMessage(this, StringText(StringId::kGasBadDate),
                        StringText(StringId::kCaptionError), PromptIcon::Error);
            return std::nullopt;
        }
    }
    return gas;
}

std::optional<ReferenceGas> AskReferenceGas(QWidget* parent, ISettingsStore& store,
                                            const SensorRange& channel) {
    ReferenceGasDialog dialog(store, channel, parent);
    return dialog.DoModal() == IDOK ? dialog.Taken() : std::nullopt;
}
