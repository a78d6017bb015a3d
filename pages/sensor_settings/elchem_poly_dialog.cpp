/*
 * Shows the five coefficients read from a sensor beside five edits, and sends the edits to the
 * sensor or keeps them as a named profile. Reading and writing go through the engine, while
 * profiles go through the settings, in the list chosen by kind_. Choosing a profile only fills the
 * edits; nothing reaches the sensor until the write command. Write and Save take their numbers
 * from the same check, so neither goes on with an edit that fails it.
 */
#include "pages/sensor_settings/elchem_poly_dialog.h"

#include <QComboBox>
#include <algorithm>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "device/engine.h"
#include "platform/number_field.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/settings_panels_layout.h"

namespace {

using namespace settings_panels_dialog;

constexpr int kCoefficients = static_cast<int>(kCoefficientCount);
constexpr int kCoefficientsReadIndex = 16;
constexpr int kCoefficientsWriteKind = 17;
// Without a profile the polynomial is the identity.
constexpr std::array<const char*, kCoefficientCount> kIdentity = {"1", "0", "0", "0", "0"};

// The ids are computed, so the layout must keep the same step between the controls of neighbouring
// coefficients: k = 2 lies two steps after the first.
int ValueId(int k) {
    return kFirstCoefficientValue + k * kCoefficientIdStep;
}

int EditId(int k) {
    return kFirstCoefficientEdit + k * kCoefficientIdStep;
}

}  // namespace

IntdlgElchemPoly::IntdlgElchemPoly(QWidget* owner, Engine& engine, Settings& settings, int kind)
    : SettingsWindow(kIntdlgElchemPolyTemplate, owner, Kind::TopLevel, engine),
      settings_(settings),
      kind_(kind) {
    for (int k = 0; k < kCoefficients; ++k) {
        SetControlText(EditId(k), Utf8(kIdentity[static_cast<size_t>(k)]));
    }
}

// A name typed into the list is a name to save under, never an entry of its own.
void IntdlgElchemPoly::OnInitDialog() {
    ControlAs<QComboBox>(kProfiles)->setInsertPolicy(QComboBox::NoInsert);
    // FillProfiles lists what the settings hold, so the profiles must be loaded first.
    settings_.LoadLmpProfiles(kind_);
    FillProfiles({});
    Listen();
}

void IntdlgElchemPoly::OnCommand(int id) {
    switch (id) {
        case kPolyRead:
            if (!engine_.ReadInternalSettings(kCoefficientsReadIndex)) {
                RefreshButtons();
            }
            break;
        case kPolyWrite:
            Write();
            break;
        case kPolySave:
            Save();
            break;
        default:
            DialogWindow::OnCommand(id);
            break;
    }
}

void IntdlgElchemPoly::OnChange(int id) {
    if (id == kProfiles) {
        ShowProfile();
    }
}

void IntdlgElchemPoly::EnableButtons(bool allowed) {
    EnableControl(kPolyRead, allowed);
    EnableControl(kPolyWrite, allowed);
}

void IntdlgElchemPoly::ShowValues(const SensorData& sensor) {
    for (int k = 0; k < kCoefficients; ++k) {
        const auto n = static_cast<size_t>(k);
        // Each coefficient has its own valid flag; one that was not answered is shown empty and
        // hides none of the others.
        SetControlText(ValueId(k), sensor.K.valid[n] != 0 ? Utf8(sensor.K.texts[n]) : QString());
    }
}

void IntdlgElchemPoly::FillProfiles(const std::string& name) {
    auto* list = ControlAs<QComboBox>(kProfiles);
    {
        // Clearing, adding and selecting would each signal a change. The signals stay blocked to
        // the end of this block, and ShowProfile is then called once for the final choice.
        const QSignalBlocker quiet(list);
        list->clear();
        for (const Settings::LmpPolyProfile& profile : std::as_const(settings_).LmpList(kind_)) {
            list->addItem(Utf8(profile.name));
        }
        const int named = name.empty() ? -1 : list->findText(Utf8(name));
        // With three profiles and a name not found, index 2 is chosen. An empty list gives -1,
        // which is no choice.
        list->setCurrentIndex(named >= 0 ? named : list->count() - 1);
    }
    ShowProfile();
}

// Looks up the text in the profile box, typed or chosen, and overwrites all five edits.
void IntdlgElchemPoly::ShowProfile() {
    Coefficients texts;
    const std::string name = TypedText(ControlText(kProfiles));
    if (!settings_.FindLmpProfile(kind_, name, texts)) {
        std::ranges::copy(kIdentity, texts.begin());
    }
    for (int k = 0; k < kCoefficients; ++k) {
        SetControlText(EditId(k), Utf8(texts[static_cast<size_t>(k)]));
    }
}

bool IntdlgElchemPoly::TypedCoefficients(Coefficients& texts) {
    std::array<int, kCoefficientCount> edits{};
    for (int k = 0; k < kCoefficients; ++k) {
        edits[static_cast<size_t>(k)] = EditId(k);
    }
    const std::optional<std::vector<std::string>> numbers =
        SettingNumbers(*this, edits, kCoefficientsWriteKind);
    if (!numbers) {
        return false;
    }
    // The copy does not check the array's size, so it relies on one number for each of the five
    // edits.
    std::ranges::copy(*numbers, texts.begin());
    return true;
}

void IntdlgElchemPoly::Write() {
    Coefficients texts;
    if (!TypedCoefficients(texts)) {
        return;
    }
    // The order matters: text1 to text5 carry K0 to K4.
    const InternalWriteRequest request{.kind = kCoefficientsWriteKind,
                                       .text1 = texts[0],
                                       .text2 = texts[1],
                                       .text3 = texts[2],
                                       .text4 = texts[3],
                                       .text5 = texts[4]};
    if (!engine_.WriteInternalSettings(request)) {
        RefreshButtons();
    }
}

void IntdlgElchemPoly::Save() {
    Coefficients texts;
    if (!TypedCoefficients(texts)) {
        return;
    }
    // The name is read before FillProfiles clears the list. Without one nothing is stored.
    const std::string name = TypedText(ControlText(kProfiles));
    if (name.empty()) {
        return;
    }
    settings_.StoreLmpProfile(kind_, name, std::vector<std::string>(texts.begin(), texts.end()));
    // Storing comes first, since saving takes the kind's list from the settings; the refill then
    // selects the saved name.
    settings_.SaveLmpProfiles(kind_);
    FillProfiles(name);
}
