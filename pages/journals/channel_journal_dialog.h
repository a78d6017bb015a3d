#pragma once

#include "domain/journal_texts.h"
#include "pages/journals/journal_page.h"

class MeJournalListCtrl;

// The measurement and averaging journal pages: one row per time with a cell per channel;
// the records of one time (two for eight channels) fill one row.
class ChannelJournalDialog : public JournalPage {
public:
    MeJournalListCtrl& List() const { return *grid_; }

protected:
    ChannelJournalDialog(const DialogTemplate& layout, QWidget* parent, Engine& engine,
                         const JournalKind& kind);

    void OnInitDialog() override;
    QWidget* CreateCustomControl(const ControlTemplate& control) override;

    JournalGridBase& Grid() const override;
    size_t TakeSnapshot(const JournalRing& ring, size_t from) override;
    void AddNewRows(size_t first) override;
    void DeleteRows() override;
    // A new read resets the journal: the rows of the last one go at once.
    void OnReadStarted() override { ClearRows(); }

    // Whether only the records that crossed a threshold are kept.
    virtual bool OnlyExceedances() const { return false; }
    virtual CellRule Rule() const = 0;

private:
    MeJournalListCtrl* grid_ = nullptr;
    SensorMeJournalContent snapshot_;
};

// The measurement journal page: values with their threshold marks, and on request only the
// readings that exceeded a threshold.
class MeJournalDialog : public ChannelJournalDialog {
public:
    MeJournalDialog(QWidget* parent, Engine& engine);

    void OnCommand(int id) override;

protected:
    bool OnlyExceedances() const override { return onlyExceedances_; }
    CellRule Rule() const override;
    bool RecordsFilteredOut() override;

private:
    bool onlyExceedances_ = false;
};

// The averaging journal page: the values alone.
class AvJournalDialog : public ChannelJournalDialog {
public:
    AvJournalDialog(QWidget* parent, Engine& engine);

protected:
    CellRule Rule() const override { return CellRule::Value; }
};
