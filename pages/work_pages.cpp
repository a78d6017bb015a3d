#include "pages/work_pages.h"

#include "app/tarvik_mc_setup_app.h"
#include "pages/parameters/modbus_dialog.h"

PageSet WorkPages(std::function<CTarvikMcSetupApp&()> tool) {
    PageSet pages;
    pages.Set(PageKind::Modbus, [tool](QWidget* parent) -> std::unique_ptr<TabPage> {
        CTarvikMcSetupApp& app = tool();
        return std::make_unique<ModbusDialog>(parent, app.GetSettings(), app.GetEngine());
    });
    return pages;
}
