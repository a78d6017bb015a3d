/*
 * Builds the main window's tabs for a serial or a network link and switches between their pages. A
 * constant table gives the order, title and key handling of the tabs, and pages are created in
 * that same order, so one index serves the tab control, the table and the pages. Bind sets
 * everything up, OnSelectionChanged moves the active state from page to page, and Destroy takes
 * the pages down.
 */
#include "app/dlg_tab_ctrl.h"

#include "platform/tab_control.h"
#include "platform/utf8_text.h"
#include "resources/string_table.h"

namespace {

using enum PageKind;
using enum HotKeyRoute;
using enum StringId;

constexpr TabEntry kSerialTabs[] = {
    {Measurement, kTabMeasurements, PageKeys},
    {Sensor, kTabSensorParameters, ReadWrite},
    {Terminal, kTabTerminal, Ignore},
    {Modbus, kTabDeviceParameters, PageKeys},
    {Calibration, kTabCalibration, ReadOnF2},
    {EventJournal, kTabEventJournal, PageKeys},
    {MeJournal, kTabMeasurementJournal, PageKeys},
    {AvJournal, kTabAveragingJournal, PageKeys},
};

// Tab numbers differ between the layouts: Modbus is tab 3 on serial but tab 1 here. Code that
// needs a certain page should ask PageOf rather than use a fixed index.
constexpr TabEntry kNetworkTabs[] = {
    {Measurement, kTabMeasurements, MeasureOnF2}, {Modbus, kTabDeviceParameters, PageKeys},
    {EventJournal, kTabEventJournal, PageKeys},   {MeJournal, kTabMeasurementJournal, PageKeys},
    {AvJournal, kTabAveragingJournal, PageKeys},
};

// The page rectangle: the display area widened 2 pixels to the left, 1 to the right and
// 2 downwards, as the pages' layouts expect.
QRect PageRect(const TabControl& tabs) {
    // A display area of 200 by 100 gives a page of 203 by 102.
    return tabs.DisplayRect().adjusted(-2, 0, 1, 2);
}

void Activate(TabPage& page, bool active) {
    page.setEnabled(active);
    page.setVisible(active);
}

}  // namespace

std::span<const TabEntry> TabLayout(bool network) {
    if (network) {
        return kNetworkTabs;
    }
    return kSerialTabs;
}

void CDlgTabCtrl::Bind(TabControl& tabs, QWidget& window, const PageSet& pages) {
    tabs_ = &tabs;
    const auto layout = TabLayout(network_);
    for (size_t i = 0; i < layout.size(); ++i) {
        tabs.InsertItem(static_cast<int>(i), Utf8(layout[i].title));
        pages_.push_back(pages.Make(layout[i].kind, &window));
        pages_.back()->Create();
    }
    // The area is read after all tabs are inserted, and every page gets the same rectangle.
    const QRect area = PageRect(tabs);
    for (const auto& page : pages_) {
        page->setGeometry(area);
    }
    // A selection change reported during this call would find index 0 equal to current_ and do
    // nothing, so the first page is activated directly below.
    tabs.SetCurrentIndex(0);
    current_ = 0;
    Activate(*pages_.front(), true);
}

void CDlgTabCtrl::Destroy() {
    if (tabs_ != nullptr) {
        // The handler is cleared before the pages go, so a late change of tab can't reach pages
        // that are being destroyed.
        tabs_->SetSelectionChanged({});
    }
    pages_.clear();
    tabs_ = nullptr;
}

TabPage* CDlgTabCtrl::Page(int index) const {
    if (index < 0 || index >= PageCount()) {
        return nullptr;
    }
    return pages_[static_cast<size_t>(index)].get();
}

// The index is not checked here as it is in Page, so the caller must pass one that lies within the
// layout.
const TabEntry& CDlgTabCtrl::Entry(int index) const {
    return TabLayout(network_)[static_cast<size_t>(index)];
}

TabPage* CDlgTabCtrl::PageOf(PageKind kind) const {
    const auto layout = TabLayout(network_);
    // The loop runs over the pages, so before Bind and after Destroy the answer is nullptr for any
    // kind.
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (layout[i].kind == kind) {
            return pages_[i].get();
        }
    }
    return nullptr;
}

void CDlgTabCtrl::OnSelectionChanged() {
    const int index = tabs_->CurrentIndex();
    // Selecting the current tab again, or an index without a page, leaves the active page running.
    if (index == current_ || Page(index) == nullptr) {
        return;
    }
    // The old page is switched off while current_ still names it, so two pages are never active
    // together.
    Activate(*Page(current_), false);
    current_ = index;
    TabPage& page = *Page(current_);
    Activate(page, true);
    // Focus comes last, since Qt gives no focus to a disabled widget.
    page.setFocus();
}
