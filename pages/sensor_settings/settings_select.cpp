/*
 * Shows one of two child pages under a tab control. SetPages hands the pages over, OnInitDialog
 * places and creates them, and from then on current_ names the page that OnEnable and OnChange
 * switch on or off.
 */
#include "pages/sensor_settings/settings_select.h"

#include "platform/tab_control.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/settings_panels_layout.h"
#include "resources/string_table.h"

IntdlgSelect::IntdlgSelect(const DialogTemplate& layout, QWidget* parent)
    : DialogWindow(layout, parent, Kind::Child) {}

void IntdlgSelect::SetPages(std::unique_ptr<DialogWindow> settings,
                            std::unique_ptr<DialogWindow> heater) {
    // The host owns the pages and is also their Qt parent. Members are destroyed before the
    // QWidget base, so the pages leave its child list first and are not deleted twice.
    pages_ = {std::move(settings), std::move(heater)};
}

TabControl& IntdlgSelect::Tabs() const {
    return *ControlAs<TabControl>(settings_panels_dialog::kTabs);
}

// The pages cover the tab's display area widened by 2 pixels to the left, 1 to the right
// and 2 downwards, as their layouts expect.
void IntdlgSelect::OnInitDialog() {
    TabControl& tabs = Tabs();
    tabs.InsertItem(0, Utf8(StringId::kTabParameters));
    tabs.InsertItem(1, Utf8(StringId::kTabHeaterPid));
    const QRect area = tabs.DisplayRect().adjusted(-2, 0, 1, 2);
    for (const auto& page : pages_) {
        page->setGeometry(area);
        page->Create();
    }
    tabs.SetCurrentIndex(0);
    current_ = 0;
}

void IntdlgSelect::OnEnable(bool enabled) {
    if (enabled) {
        Activate(Page(current_), true);
    } else {
        for (const auto& page : pages_) {
            Activate(*page, false);
        }
    }
}

void IntdlgSelect::OnChange(int id) {
    if (id != settings_panels_dialog::kTabs) {
        return;
    }
    // current_ still names the page being left, so it is hidden before the index is overwritten.
    Activate(Page(current_), false);
    current_ = Tabs().CurrentIndex();
    // On a disabled host the new page stays hidden until OnEnable(true) shows it.
    Activate(Page(current_), isEnabled());
    Page(current_).setFocus();
}

void IntdlgSelect::Activate(DialogWindow& page, bool active) {
    page.setEnabled(active);
    page.setVisible(active);
}
