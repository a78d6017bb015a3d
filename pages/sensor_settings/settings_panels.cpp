/*
 * Builds the settings panel for one sensor family. The kind picks a layout template and a list of
 * setting rows, which become either a single IntdlgPanel or a tab host holding such a panel beside
 * a heater page. The heater page's class is a template parameter, so the two hosted kinds share
 * one assembly path. MakeSettingsPanel calls Create last, when a host already has its pages.
 */
#include "pages/sensor_settings/settings_panels.h"

#include "config/settings.h"
#include "pages/sensor_settings/heater_log_panel.h"
#include "pages/sensor_settings/setting_rows.h"
#include "pages/sensor_settings/settings_panel.h"
#include "pages/sensor_settings/settings_select.h"
#include "resources/dialogs/settings_panels_layout.h"

namespace {

// The polynomial lists of the electrochemical and the oxygen sensors.
constexpr int kElchemPolynomials = Settings::kLmpKind;
constexpr int kOksikPolynomials = 3;

// The parameters on the first tab, the heater's PID and log on the second.
template <class HeaterPage>
std::unique_ptr<DialogWindow> MakeSelect(const DialogTemplate& host, const DialogTemplate& first,
                                         std::span<const SettingRow> rows, QWidget* parent,
                                         Engine& engine, Settings& settings, WindowHandle page) {
    // The host comes first because both pages take it as their parent.
    auto select = std::make_unique<IntdlgSelect>(host, parent);
    // The order counts: the parameters become page 0 and the heater page 1, matching the order in
    // which the host inserts its tabs.
    select->SetPages(std::make_unique<IntdlgPanel>(first, rows, select.get(), engine, settings),
                     std::make_unique<HeaterPage>(select.get(), engine, page));
    return select;
}

std::unique_ptr<DialogWindow> MakePanel(SettingsPanelKind kind, QWidget* parent, Engine& engine,
                                        Settings& settings, WindowHandle page) {
    switch (kind) {
        case SettingsPanelKind::Opto:
            return std::make_unique<IntdlgPanel>(kIntdlgOptoTemplate, OptoRows(), parent, engine,
                                                 settings);
        case SettingsPanelKind::Elchem:
            // Only this kind and the oxygen one pass a number of polynomials; the other panels
            // leave that argument to the constructor's default.
            return std::make_unique<IntdlgPanel>(kIntdlgElchemTemplate, ElchemRows(), parent,
                                                 engine, settings, kElchemPolynomials);
        case SettingsPanelKind::Oksik:
            return std::make_unique<IntdlgPanel>(kIntdlgOksikTemplate, OksikRows(), parent, engine,
                                                 settings, kOksikPolynomials);
        case SettingsPanelKind::TCatBrdg:
            return std::make_unique<IntdlgPanel>(kIntdlgTCatBrdgTemplate, TCatBrdgRows(), parent,
                                                 engine, settings);
        case SettingsPanelKind::Semi:
            return MakeSelect<IntdlgSemiLog>(kIntdlgSelectSemiTemplate, kIntdlgSemiTemplate,
                                             SemiRows(), parent, engine, settings, page);
        case SettingsPanelKind::TCatpwr:
            return MakeSelect<IntdlgTCatpwrLog>(kIntdlgSelectTCatpwrTemplate,
                                                kIntdlgTCatpwrTemplate, TCatpwrRows(), parent,
                                                engine, settings, page);
        // Leaves the switch for the plain window below, as a value outside the enumerators would,
        // so the caller gets a window and not a null pointer.
        case SettingsPanelKind::Empty:
            break;
    }
    return std::make_unique<DialogWindow>(kIntdlgEmptyTemplate, parent, DialogWindow::Kind::Child);
}

}  // namespace

std::unique_ptr<DialogWindow> MakeSettingsPanel(SettingsPanelKind kind, QWidget* parent,
                                                Engine& engine, Settings& settings,
                                                WindowHandle page) {
    std::unique_ptr<DialogWindow> panel = MakePanel(kind, parent, engine, settings, page);
    // Must follow the whole assembly: a host's OnInitDialog dereferences both pages.
    panel->Create();
    return panel;
}
