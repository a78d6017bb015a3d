#pragma once

#include <span>
#include <vector>

#include "device/journal_ring.h"
#include "history/history_records.h"

// The records a journal read brought, newest first, as the archive keeps them: each with its
// raw bytes and its own time (the record's first word).
std::vector<ArchivedRecord> ArchivedRecords(const JournalRing& ring);

// A ring holding the archived records as if they had just been read, newest first, so that
// they are shown and saved exactly as a journal read from the instrument.
JournalRing ArchiveRing(std::span<const ArchivedRecord> records, size_t recordBytes);

// The journal's record size.
size_t RecordBytes(HistoryJournal journal);
