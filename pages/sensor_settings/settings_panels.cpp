#include "pages/sensor_settings/settings_panels.h"

#include "config/settings.h"
#include "pages/sensor_settings/setting_rows.h"
#include "pages/sensor_settings/settings_panel.h"
#include "pages/sensor_settings/settings_select.h"
#include "resources/dialogs/settings_panels_dialog.h"

namespace {

// The polynomial lists of the electrochemical and the oxygen sensors.
constexpr int kElchemPolynomials = Settings::kLmpKind;
constexpr int kOksikPolynomials = 3;

// The parameters on the first tab; the second waits for the heater's PID and log.
std::unique_ptr<DialogWindow> MakeSelect(const DialogTemplate& host, const DialogTemplate& first,
                                         std::span<const SettingRow> rows,
                                         const DialogTemplate& second, QWidget* parent,
                                         Engine& engine, Settings& settings) {
    auto select = std::make_unique<IntdlgSelect>(host, parent);
    select->SetPages(
        std::make_unique<IntdlgPanel>(first, rows, select.get(), engine, settings),
        std::make_unique<DialogWindow>(second, select.get(), DialogWindow::Kind::Child));
    return select;
}

std::unique_ptr<DialogWindow> MakePanel(SettingsPanelKind kind, QWidget* parent, Engine& engine,
                                        Settings& settings) {
    switch (kind) {
        case SettingsPanelKind::Opto:
            return std::make_unique<IntdlgPanel>(kIntdlgOptoTemplate, OptoRows(), parent, engine,
                                                 settings);
        case SettingsPanelKind::Elchem:
            return std::make_unique<IntdlgPanel>(kIntdlgElchemTemplate, ElchemRows(), parent,
                                                 engine, settings, kElchemPolynomials);
        case SettingsPanelKind::Oksik:
            return std::make_unique<IntdlgPanel>(kIntdlgOksikTemplate, OksikRows(), parent, engine,
                                                 settings, kOksikPolynomials);
        case SettingsPanelKind::TCatBrdg:
            return std::make_unique<IntdlgPanel>(kIntdlgTCatBrdgTemplate, TCatBrdgRows(), parent,
                                                 engine, settings);
        case SettingsPanelKind::Semi:
            return MakeSelect(kIntdlgSelectSemiTemplate, kIntdlgSemiTemplate, SemiRows(),
                              kIntdlgSemiLogTemplate, parent, engine, settings);
        case SettingsPanelKind::TCatpwr:
            return MakeSelect(kIntdlgSelectTCatpwrTemplate, kIntdlgTCatpwrTemplate, TCatpwrRows(),
                              kIntdlgTCatpwrLogTemplate, parent, engine, settings);
        case SettingsPanelKind::Empty:
            break;
    }
    return std::make_unique<DialogWindow>(kIntdlgEmptyTemplate, parent, DialogWindow::Kind::Child);
}

}  // namespace

std::unique_ptr<DialogWindow> MakeSettingsPanel(SettingsPanelKind kind, QWidget* parent,
                                                Engine& engine, Settings& settings) {
    std::unique_ptr<DialogWindow> panel = MakePanel(kind, parent, engine, settings);
    panel->Create();
    return panel;
}
