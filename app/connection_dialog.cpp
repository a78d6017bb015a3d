/*
 * Runs the dialog that chooses between the serial and the network link. Settings are turned into a
 * form that fills the controls, and OK reads the controls back into a form and from there into
 * values to be judged. Typed numbers are checked first, so the judgement sees only numbers that
 * passed. When a list of adapters was asked for, a timer keeps it fresh, and the adapter picked
 * there is stored along with its port number. Settings stay untouched until OK finds usable values
 * that differ from those in force.
 */
#include "app/connection_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <limits>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "domain/quantity.h"
#include "platform/ip_address_edit.h"
#include "platform/number_field.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/connection_layout.h"
#include "resources/dialogs/dialog_ids.h"
#include "text/typed_number.h"

using namespace connection_dialog;

namespace {

// The adapter list and its labels belong to the serial group, so they are disabled with it.
constexpr int kSerialControls[] = {kComPortLabel, kBaudRateLabel, kComPort,     kBaudRate,
                                   kDevicePath,   kAdapterLabel,  kAdapterList, kAdapterNote};
constexpr int kNetworkControls[] = {kAddressLabel, kAddress,     kPortLabel,
                                    kTcpPort,      kUnitIdLabel, kUnitId};
constexpr int kNumberFields[] = {kComPort, kTcpPort, kUnitId};

// Adapters come and go while the dialog is open; the list follows them at this pace.
constexpr int kAdapterTimer = 1;
constexpr int kAdapterRefreshMs = 1000;

}  // namespace

ConnectionDialog::ConnectionDialog(Settings& settings, SerialPortResolver resolvePort,
                                   QWidget* parent)
    : DialogWindow(kConnectionDialogTemplate, parent),
      settings_(settings),
      resolvePort_(std::move(resolvePort)) {}

// Must be called before the dialog is initialised, because OnInitDialog fills the list and starts
// the timer only if the panel already exists.
void ConnectionDialog::ListSerialPorts(ISettingsStore& store, const SerialPortEnumerator& ports) {
    adapters_ = std::make_unique<SerialAdapterPanel>(*this, store, ports);
}

void ConnectionDialog::OnInitDialog() {
    const ConnectionForm form = FormFromValues(ConnectionValuesOf(settings_));
    ShowForm(form);
    // The controls are enabled from the stored choice, so with no link type chosen both groups
    // start disabled until a radio button is clicked.
    EnableForChoice(form.choice);
    if (adapters_) {
        adapters_->Refresh();
        SetTimer(kAdapterTimer, kAdapterRefreshMs);
    }
}

void ConnectionDialog::OnTimer(int id) {
    if (id == kAdapterTimer && adapters_) {
        adapters_->Refresh();
    }
}

ConnectionForm ConnectionDialog::Form() const {
    ConnectionForm form;
    // With neither button checked the choice is None, which JudgeConnectionOk never accepts.
    form.choice = IsChecked(kSerial)    ? LinkType::Serial
                  : IsChecked(kNetwork) ? LinkType::Network
                                        : LinkType::None;
    form.comText = ControlText(kComPort).toStdString();
    // The index is -1 when no rate is selected; ValuesFromForm then takes the first rate.
    form.baudIndex = ControlAs<QComboBox>(kBaudRate)->currentIndex();
    form.ipAddress = ControlAs<IpAddressEdit>(kAddress)->Address();
    form.portText = ControlText(kTcpPort).toStdString();
    form.unitText = ControlText(kUnitId).toStdString();
    form.fastPacing = IsChecked(kFastPacing);
    return form;
}

void ConnectionDialog::ShowForm(const ConnectionForm& form) {
    const int checked = form.choice == LinkType::Serial    ? kSerial
                        : form.choice == LinkType::Network ? kNetwork
                                                           : 0;
    CheckRadioButton(kSerial, kNetwork, checked);
    SetControlText(kComPort, Utf8(form.comText));
    ControlAs<QComboBox>(kBaudRate)->setCurrentIndex(form.baudIndex);
    auto* address = ControlAs<IpAddressEdit>(kAddress);
    // Zero stands for no address, so the control is emptied instead of showing 0.0.0.0.
    if (form.ipAddress != 0) {
        address->SetAddress(form.ipAddress);
    } else {
        address->Clear();
    }
    SetControlText(kTcpPort, Utf8(form.portText));
    SetControlText(kUnitId, Utf8(form.unitText));
    ControlAs<QAbstractButton>(kFastPacing)->setChecked(form.fastPacing);
    // Comes after the port number is set, because it reads the number back from the control.
    ShowDevicePath();
}

void ConnectionDialog::EnableForChoice(LinkType choice) {
    for (int id : kSerialControls) {
        EnableControl(id, choice == LinkType::Serial);
    }
    for (int id : kNetworkControls) {
        EnableControl(id, choice == LinkType::Network);
    }
    // Both link types use this box, so it is in neither list and is disabled only while no link is
    // chosen.
    EnableControl(kFastPacing, choice == LinkType::Serial || choice == LinkType::Network);
}

// The device a COM number opens, so that the user sees which port is meant on this system.
void ConnectionDialog::ShowDevicePath() {
    const std::optional<double> port =
        TypedNumber(ControlText(kComPort).toStdString(), NumberKind::kWhole);
    // The range is checked before the cast, since converting a double too large for an int is
    // undefined. 2147483647 passes, while 2147483648 and 0 clear the path.
    const bool shown = port && *port > 0 && *port <= std::numeric_limits<int>::max();
    if (!shown) {
        SetControlText(kDevicePath, QString());
        return;
    }
    const int number = static_cast<int>(*port);
    // The adapter picked in the list takes precedence for its number; the resolver is asked only
    // when the panel gives no path.
    const auto chosen = adapters_ ? adapters_->ChosenPath(number) : std::nullopt;
    SetControlText(kDevicePath, Utf8(chosen ? *chosen : resolvePort_(number)));
}

void ConnectionDialog::OnCommand(int id) {
    if (id == kSerial || id == kNetwork) {
        // The choice is read from the buttons, not from id. The pacing box is then reloaded from
        // the settings, so a tick not yet stored is replaced when a link button is clicked.
        const LinkType choice = Form().choice;
        EnableForChoice(choice);
        // Each link type keeps its own choice.
        ControlAs<QAbstractButton>(kFastPacing)->setChecked(settings_.FastPacing(choice));
        return;
    }
    DialogWindow::OnCommand(id);
}

void ConnectionDialog::OnChange(int id) {
    if (id == kComPort) {
        ShowDevicePath();
    } else if (id == kAdapterList && adapters_) {
        // Qt gives row -1 when no row is current. If Choose returns no port, the typed number
        // stays as it was.
        const auto port = adapters_->Choose(ControlAs<QListWidget>(kAdapterList)->currentRow());
        if (port) {
            SetControlText(kComPort, QString::number(*port));
        }
    }
}

// True only if the panel stored a mapping. For a network link, or without a list, nothing is
// written and the result is false.
bool ConnectionDialog::StoreAdapterChoice(const ConnectionValues& entered) {
    return adapters_ && entered.linkType == LinkType::Serial &&
           adapters_->StoreChoice(entered.comPort);
}

bool ConnectionDialog::TypedWithinQuantities() {
    std::vector<std::pair<QLineEdit*, QuantityId>> fields;
    // Only the fields of the chosen link are checked, so a leftover number in the other group
    // can't block OK. With no link chosen there is nothing to check and the result is true;
    // JudgeConnectionOk then keeps the dialog open.
    const LinkType choice = Form().choice;
    if (choice == LinkType::Serial) {
        fields.emplace_back(ControlAs<QLineEdit>(kComPort), QuantityId::kComPort);
    } else if (choice == LinkType::Network) {
        const auto* address = ControlAs<IpAddressEdit>(kAddress);
        // The fields are added in the order they are to be checked: the octets from 0 to 3, then
        // port and unit. The loop below stops at the first refusal, so just one field is marked at
        // a time.
        for (int octet = 0; octet < 4; ++octet) {
            fields.emplace_back(address->Field(octet), QuantityId::kAddressOctet);
        }
        fields.emplace_back(ControlAs<QLineEdit>(kTcpPort), QuantityId::kTcpPort);
        fields.emplace_back(ControlAs<QLineEdit>(kUnitId), QuantityId::kUnitAddress);
    }
    for (const auto& [edit, quantity] : fields) {
        const std::string typed = TypedText(edit->text());
        if (typed.empty()) {
            continue;
        }
        const QuantityCheck check = CheckQuantityText(FixedQuantity(quantity), typed);
        if (!check) {
            RefuseNumberField(*this, *edit, check.refusal);
            return false;
        }
    }
    return true;
}

void ConnectionDialog::OnOK() {
    // The quantity check runs only once the number fields are accepted, so one press of OK doesn't
    // report from both checks.
    if (!NumberFieldsAccepted(*this, kNumberFields) || !TypedWithinQuantities()) {
        return;
    }
    const ConnectionValues entered = ValuesFromForm(Form());
    switch (JudgeConnectionOk(entered, ConnectionValuesOf(settings_))) {
        case ConnectionOk::kStayOpen:
            return;
        case ConnectionOk::kUnchanged:
            // The same number on another adapter is a change of the link all the same.
            EndDialog(StoreAdapterChoice(entered) ? IDOK : IDCANCEL);
            return;
        case ConnectionOk::kStore:
            // The result is not needed here, because the dialog ends with IDOK either way.
            StoreAdapterChoice(entered);
            StoreConnectionValues(entered, settings_);
            // SaveConnection is given no values, so the entered ones must be in settings_ before
            // it runs.
            settings_.SaveConnection();
            EndDialog(IDOK);
            return;
    }
}
