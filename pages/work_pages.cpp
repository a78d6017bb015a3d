/*
 * Fills a PageSet with makers for the working pages and the action that opens the history window.
 * No page is built here: the makers keep the function that yields the application and call it only
 * when a page is asked for. Two maker templates cover the two constructor shapes, pages that take
 * settings and engine and pages that take the engine alone.
 */
#include "pages/work_pages.h"

#include "app/service_history.h"
#include "app/tarvik_mc_setup_app.h"
#include "pages/calibration/calibration_dialog.h"
#include "pages/history/history_dialog.h"
#include "pages/journals/channel_journal_dialog.h"
#include "pages/journals/journal_dialog.h"
#include "pages/measurement/measurement_dialog.h"
#include "pages/parameters/modbus_dialog.h"
#include "pages/parameters/sensor_dialog.h"
#include "pages/terminal/terminal_dialog.h"

namespace {

// A page made on the settings and the engine of the running tool.
template <class Page>
PageMaker MakerOf(const std::function<CTarvikMcSetupApp&()>& tool) {
    // Captures the function by value, since the maker is used after WorkPages and its parameter
    // are gone.
    return [tool](QWidget* parent) -> std::unique_ptr<TabPage> {
        CTarvikMcSetupApp& app = tool();
        return std::make_unique<Page>(parent, app.GetSettings(), app.GetEngine());
    };
}

// A page made on the engine alone.
template <class Page>
PageMaker EngineMakerOf(const std::function<CTarvikMcSetupApp&()>& tool) {
    return [tool](QWidget* parent) -> std::unique_ptr<TabPage> {
        return std::make_unique<Page>(parent, tool().GetEngine());
    };
}

}  // namespace

PageSet WorkPages(std::function<CTarvikMcSetupApp&()> tool) {
    PageSet pages;
    pages.Set(PageKind::Measurement, MakerOf<MeasurementDialog>(tool));
    pages.Set(PageKind::Modbus, MakerOf<ModbusDialog>(tool));
    pages.Set(PageKind::Sensor, MakerOf<SensorDialog>(tool));
    pages.Set(PageKind::Terminal, EngineMakerOf<TerminalDialog>(tool));
    pages.Set(PageKind::Calibration, MakerOf<CalibrationDialog>(tool));
    pages.Set(PageKind::EventJournal, EngineMakerOf<JournalDialog>(tool));
    pages.Set(PageKind::MeJournal, EngineMakerOf<MeJournalDialog>(tool));
    pages.Set(PageKind::AvJournal, EngineMakerOf<AvJournalDialog>(tool));
    // The history is looked up at each opening, so the dialog gets the state of that moment.
    pages.runHistory = [tool](QWidget* parent) {
        ServiceHistory* history = ServiceHistory::Current();
        // Without a current history the instrument is empty too, and the dialog still opens, with
        // neither path nor serial.
        const auto instrument = history ? history->Instrument(tool().GetEngine()) : std::nullopt;
        HistoryDialog dialog(parent, history ? history->Path() : std::nullopt,
                             instrument ? std::optional(instrument->serial) : std::nullopt);
        // The dialog lives on the stack, so it relies on DoModal returning only once it is closed.
        dialog.DoModal();
    };
    return pages;
}
