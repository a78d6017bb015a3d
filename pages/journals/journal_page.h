#pragma once

#include <optional>

#include "app/tab_page.h"
#include "device/engine.h"
#include "domain/journal_texts.h"
#include "pages/journals/clear_journals_dlg.h"

class JournalGridBase;

// What sets one journal page apart from the others.
struct JournalKind {
    EngineRequest read;
    bool (Engine::*startRead)();
    OperationCode readOperation;  // linkState while its read runs
    JournalRing EngineData::*ring;
    uint32_t stateMessage;    // progress
    uint32_t recordsMessage;  // refresh
    ClearJournalsDlg::Choice clearPreset;
    const char* fileName;
};

// What the three journal pages do alike: read on showing an empty page, F2 and ESC, the
// buttons by engine state, abort, clearing through the journal choice dialog, the progress,
// the empty-list texts by read status and the saving of a CSV file. The pages take snapshots
// of the journal under the engine's data lock and lay out only records they have not shown.
class JournalPage : public TabPage {
public:
    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id) override;
    void OnKey(int key) override;
    void ReadCommand() override { ReadJournal(); }

    void ReadJournal();
    void AbortRead();
    void ClearJournals();
    void ReportUnconfirmedLock();
    void SaveJournal();
    // Shows every record of this journal that the service history keeps of the instrument,
    // until the next read.
    void ShowArchive();

protected:
    JournalPage(const DialogTemplate& layout, QWidget* parent, Engine& engine,
                const JournalKind& kind);

    void OnInitDialog() override;
    void Activate() override;
    void Deactivate() override;

    // The engine state of this page's read.
    EngineState ReadState() const;
    // Takes the records read since the last refresh and adds their rows (in the grid's sort
    // order when it is sorted) or, without records, shows the read status in the empty grid;
    // then the buttons follow the rows. Each record is copied and laid out once, so a read
    // costs the page what it brings, whatever the size of the journal.
    void RefreshList();
    // Deletes every row; the next refresh starts again from the newest record.
    void ClearRows();

    virtual JournalGridBase& Grid() const = 0;
    // Copies the records of the ring from the from-th newest on into the page's snapshot,
    // as the page keeps them; how many it kept. The caller holds the data lock.
    virtual size_t TakeSnapshot(const JournalRing& ring, size_t from) = 0;
    // Adds the rows of the snapshot's records; first is the position of its first record
    // among all the records the page has kept since its rows were last deleted.
    virtual void AddNewRows(size_t first) = 0;
    virtual void DeleteRows() = 0;
    // Whether records were read that the page's filter keeps out of the grid.
    virtual bool RecordsFilteredOut() { return false; }
    // The records the grid shows: the journal as read (of data, a view of the engine's data),
    // or the archive while it is shown.
    const JournalRing& ShownRing(const EngineData& engineData) const;
    // The page's read request was accepted or refused.
    virtual void OnReadStarted() {}
    virtual void OnReadRefused() {}

    Engine& engine_;

private:
    JournalReadState ReadStatus() const;
    // How much of the journal the rows shown are, when a read stopped before its end.
    std::optional<JournalPart> ShownPart() const;
    // An empty grid tells how the read went.
    void ShowReadStatus();
    void UpdateButtons();
    void UpdateProgress();
    // Hands the records the read that just ended brought to the service history.
    void ArchiveRead();

    const JournalKind& kind_;
    std::optional<JournalRing> archive_;
    // How far the rows have taken the ring they show.
    struct Taken {
        const JournalRing* ring = nullptr;
        uint64_t generation = 0;
        size_t read = 0;  // records of the ring copied
        size_t kept = 0;  // of them, the records the page keeps
    };
    Taken taken_;
};
