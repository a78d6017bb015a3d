#pragma once

#include "pages/journals/journal_page.h"
#include "resources/string_ids.h"

class JournalListCtrl;

// The events journal page: one row per event, newest first, with its time and text.
class JournalDialog : public JournalPage {
public:
    JournalDialog(QWidget* parent, Engine& engine);

    JournalListCtrl& List() const { return *grid_; }

protected:
    void OnInitDialog() override;
    QWidget* CreateCustomControl(const ControlTemplate& control) override;

    JournalGridBase& Grid() const override;
    size_t TakeSnapshot(const JournalRing& ring, size_t from) override;
    void AddNewRows(size_t first) override;
    void DeleteRows() override;
    // The grid tells a read that starts or cannot start while it is empty.
    void OnReadStarted() override;
    void OnReadRefused() override;

private:
    void ShowReadText(StringId text);

    JournalListCtrl* grid_ = nullptr;
    SensorJournalContent snapshot_;
};
