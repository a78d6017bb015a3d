#pragma once

#include <array>
#include <memory>

#include "platform/dialog_window.h"

class TabControl;

// A tab host of two pages, "Параметры" and "Настройка ПИД", over its whole area. Enabling
// the host enables and shows the page of the current tab; disabling it hides and disables
// both. The pages are the host's children, given to it made and not yet initialised.
class IntdlgSelect : public DialogWindow {
public:
    IntdlgSelect(const DialogTemplate& layout, QWidget* parent);

    // Takes the two pages; call before Create.
    void SetPages(std::unique_ptr<DialogWindow> settings, std::unique_ptr<DialogWindow> heater);

    TabControl& Tabs() const;
    DialogWindow& Page(int index) const { return *pages_[static_cast<size_t>(index)]; }

protected:
    void OnInitDialog() override;
    void OnEnable(bool enabled) override;
    void OnChange(int id) override;

private:
    static void Activate(DialogWindow& page, bool active);

    std::array<std::unique_ptr<DialogWindow>, 2> pages_;
    int current_ = 0;
};
