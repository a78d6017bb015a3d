#include "pages/work_pages.h"

#include "app/tarvik_mc_setup_app.h"
#include "pages/measurement/measurement_dialog.h"
#include "pages/parameters/modbus_dialog.h"
#include "pages/parameters/sensor_dialog.h"

namespace {

// A page made on the settings and the engine of the running tool.
template <class Page>
PageMaker MakerOf(const std::function<CTarvikMcSetupApp&()>& tool) {
    return [tool](QWidget* parent) -> std::unique_ptr<TabPage> {
        CTarvikMcSetupApp& app = tool();
        return std::make_unique<Page>(parent, app.GetSettings(), app.GetEngine());
    };
}

}  // namespace

PageSet WorkPages(std::function<CTarvikMcSetupApp&()> tool) {
    PageSet pages;
    pages.Set(PageKind::Measurement, MakerOf<MeasurementDialog>(tool));
    pages.Set(PageKind::Modbus, MakerOf<ModbusDialog>(tool));
    pages.Set(PageKind::Sensor, MakerOf<SensorDialog>(tool));
    return pages;
}
