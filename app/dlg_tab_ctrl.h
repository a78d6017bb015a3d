#pragma once

#include <memory>
#include <span>
#include <vector>

#include "app/page_set.h"
#include "domain/link_type.h"
#include "resources/string_ids.h"

class TabControl;

// What ESC, F1 and F2 do on a tab.
enum class HotKeyRoute {
    PageKeys,     // the page's key handler takes the key
    ReadWrite,    // F1 runs the page's write command, F2 its read command
    ReadOnF2,     // F2 runs the page's read command
    MeasureOnF2,  // F2 restarts the measurement poll
    Ignore,
};

struct TabEntry {
    PageKind kind;
    StringId title;
    HotKeyRoute route;
};

// The tabs of the serial layout (eight) and of the network layout (five).
std::span<const TabEntry> TabLayout(bool network);

// The main window's tab control: owns one page of each kind its layout shows, in tab
// order, and keeps exactly the current page enabled and visible.
class CDlgTabCtrl {
public:
    // The layout is fixed now, from the link type of the settings.
    explicit CDlgTabCtrl(LinkType linkType) : network_(linkType == LinkType::Network) {}

    // Inserts the tabs and creates their pages hidden and disabled as children of window,
    // over the tab control's display area; then selects tab 0 and activates its page.
    void Bind(TabControl& tabs, QWidget& window, const PageSet& pages);
    // Releases the pages while their window is still whole.
    void Destroy();

    bool Bound() const { return tabs_ != nullptr; }
    int CurrentIndex() const { return current_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TabPage* Page(int index) const;
    const TabEntry& Entry(int index) const;
    // The page of a kind, or nullptr where the layout has none.
    TabPage* PageOf(PageKind kind) const;

    // The tab control's selection changed: the old page stops, the new one starts.
    void OnSelectionChanged();

private:
    bool network_;
    TabControl* tabs_ = nullptr;
    std::vector<std::unique_ptr<TabPage>> pages_;
    int current_ = 0;
};
